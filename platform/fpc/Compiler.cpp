/*
 * Asks an installed Free Pascal compiler for its version, full version, CPU and OS, and checks the
 * answer before handing it on. AskCompiler has three outcomes: a filled CompilerInfo, an empty
 * optional when there is no program to run, and ECompilerUnusable when a program is there but does
 * not answer properly. InstalledCompiler asks once per process and turns the last two outcomes
 * into an empty optional.
 */
#include "fpc/Compiler.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <mutex>

namespace fpc {
namespace {

constexpr qsizetype kMaxAnswerBytes = 4096;

// Empty text fails, which AskCompiler relies on to reject an answer it could not split.
bool IsVersion(const std::string& text) {
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

bool IsTargetWord(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return std::islower(c) || std::isdigit(c) || c == '_'; });
}

} // namespace

ECompilerUnusable::~ECompilerUnusable() = default;

std::string CompilerProgram() {
  // An FPC variable that is set but empty counts as unset.
  const char* named = std::getenv("FPC");
  return named != nullptr && *named != '\0' ? named : "fpc";
}

std::optional<CompilerInfo> AskCompiler(const std::string& program, int timeoutMs) {
  const QString name = QString::fromStdString(program);
  // A name with a slash is taken as a path as it stands; a bare name is looked up on PATH.
  const QString executable = name.contains('/') ? name : QStandardPaths::findExecutable(name);
  if (executable.isEmpty() || !QFileInfo(executable).isExecutable() || QFileInfo(executable).isDir())
    return std::nullopt;
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(executable, {QStringLiteral("-iVWTPTO")});
  const std::string shown = executable.toStdString();
  if (!process.waitForStarted(timeoutMs)) {
    // Gone between the look on PATH and the start, or not runnable: as if there were none.
    if (process.error() == QProcess::FailedToStart)
      return std::nullopt;
    throw ECompilerUnusable(shown + " did not start: " + process.errorString().toStdString());
  }
  const auto stop = [&process] {
    process.kill();
    process.waitForFinished(1000);
  };
  // The answer is one short line: a program that says more is no compiler asked for its
  // version, and what it says is not kept.
  QElapsedTimer clock;
  // The clock starts after the start-up wait, which has its own timeoutMs, so a call can last
  // longer than timeoutMs.
  clock.start();
  QByteArray output;
  for (;;) {
    // Reading comes before the state check, so that what the program wrote just before it ended is
    // still collected.
    output += process.readAllStandardOutput();
    if (output.size() > kMaxAnswerBytes) {
      stop();
      throw ECompilerUnusable(shown + " -iVWTPTO answered more than " + std::to_string(kMaxAnswerBytes) +
                              " bytes, not a version, a full version, a CPU and an OS");
    }
    if (process.state() == QProcess::NotRunning)
      break;
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0) {
      stop();
      throw ECompilerUnusable(shown + " -iVWTPTO gave no answer within " + std::to_string(timeoutMs) + " ms");
    }
    // A false return with the program still running can mean that it closed its output early, so
    // the rest of the time goes to waiting for its end. The bound of 0 matters, since -1 would
    // wait without limit.
    if (!process.waitForReadyRead(static_cast<int>(left)) && process.state() != QProcess::NotRunning)
      process.waitForFinished(static_cast<int>(std::max<qint64>(0, timeoutMs - clock.elapsed())));
  }
  const std::string answer = output.trimmed().toStdString();
  if (process.exitStatus() != QProcess::NormalExit)
    throw ECompilerUnusable(shown + " -iVWTPTO was ended by a signal");
  if (process.exitCode() != 0)
    throw ECompilerUnusable(shown + " -iVWTPTO failed (exit status " + std::to_string(process.exitCode()) + ")");
  const QStringList words = QString::fromStdString(answer).split(' ', Qt::SkipEmptyParts);
  CompilerInfo info;
  // With any other number of words info stays empty and the check below throws; "3.2.2 3.2.2
  // x86_64 linux" gives four and passes.
  if (words.size() == 4) {
    info = {shown, words[0].toStdString(), words[1].toStdString(), words[2].toStdString(), words[3].toStdString()};
  }
  if (!IsVersion(info.Version) || info.FullVersion.empty() || !IsTargetWord(info.Cpu) || !IsTargetWord(info.Os))
    throw ECompilerUnusable(shown + " -iVWTPTO answered '" + answer.substr(0, 200) +
                            "', not a version, a full version, a CPU and an OS");
  return info;
}

const std::optional<CompilerInfo>& InstalledCompiler() {
  static std::once_flag asked;
  static std::optional<CompilerInfo> compiler;
  // The exception must be caught inside the call: one that escaped would leave the flag unset, and
  // the next caller would run the compiler again.
  std::call_once(asked, [] {
    try {
      compiler = AskCompiler(CompilerProgram());
    } catch (const ECompilerUnusable&) {
      // Macros that name the target stay unexpanded, and are told where they are used.
    }
  });
  return compiler;
}

} // namespace fpc
