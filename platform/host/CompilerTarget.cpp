/*
 * Learns the target of the installed compiler by running fpc once per process and splitting its
 * one-line answer.
 */
#include "host/CompilerTarget.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <mutex>

namespace host {
namespace {

std::optional<CompilerTarget> AskCompiler() {
  QProcess fpc;
  fpc.start(QStringLiteral("fpc"), {QStringLiteral("-iVTPTO")});
  // waitForFinished is also false when fpc never started or is still running after ten seconds,
  // hence the kill.
  if (!fpc.waitForFinished(10000) || fpc.exitStatus() != QProcess::NormalExit || fpc.exitCode() != 0) {
    fpc.kill();
    fpc.waitForFinished(1000);
    return std::nullopt;
  }
  // One line: version, processor, system.
  const QStringList words = QString::fromLocal8Bit(fpc.readAllStandardOutput()).simplified().split(' ');
  if (words.size() != 3)
    return std::nullopt;
  return CompilerTarget{words[0].toStdString(), words[1].toStdString(), words[2].toStdString()};
}

} // namespace

const std::optional<CompilerTarget> &InstalledCompilerTarget() {
  static std::once_flag asked;
  static std::optional<CompilerTarget> target;
  // A failed attempt is kept too, so later callers get nothing without another wait.
  std::call_once(asked, [] { target = AskCompiler(); });
  return target;
}

} // namespace host
