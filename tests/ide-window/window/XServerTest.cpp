// The real program on a real X server: Xvfb started here, keys sent through the server with
// xdotool, as a user's keyboard sends them.
#include "TempConfigHome.h"
#include "TempFolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the tool to its end; its standard output, trimmed.
QString RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(10000))
    process.kill();
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > milliseconds)
      return false;
    QThread::msleep(50);
  }
  return true;
}

class XServer : public ::testing::Test {
protected:
  void SetUp() override {
    FXvfb = QStandardPaths::findExecutable("Xvfb");
    FXdotool = QStandardPaths::findExecutable("xdotool");
    if (FXvfb.isEmpty() || FXdotool.isEmpty())
      GTEST_SKIP() << "Xvfb or xdotool is not installed (apt-get install xvfb xdotool): the test on a real X server "
                      "is skipped";
    // -displayfd 1: the server picks a free display and writes its number to standard output.
    FServer.start(FXvfb, {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    ASSERT_TRUE(FServer.waitForStarted(10000));
    ASSERT_TRUE(WaitFor([&] {
      FServer.waitForReadyRead(100);
      FDisplay += QString::fromUtf8(FServer.readAllStandardOutput());
      return FDisplay.contains('\n');
    })) << "Xvfb gave no display";
    FDisplay = ":" + FDisplay.trimmed();
    FEnvironment = QProcessEnvironment::systemEnvironment();
    FEnvironment.insert("DISPLAY", FDisplay);
    FEnvironment.insert("QT_QPA_PLATFORM", "xcb");
    FEnvironment.insert("XDG_CONFIG_HOME", QString::fromStdString(FHome.Path()));
    // In the sanitizers' build: what the window system's D-Bus library keeps to the end is its
    // own, not the program's.
    const std::string suppressions = FFolder.Write("lsan.supp", "leak:libdbus-1.so\n");
    FEnvironment.insert("LSAN_OPTIONS", QString::fromStdString("suppressions=" + suppressions));
  }

  void TearDown() override {
    if (FServer.state() != QProcess::NotRunning) {
      FServer.terminate();
      if (!FServer.waitForFinished(5000))
        FServer.kill();
    }
  }

  QString Xdotool(const QStringList& arguments) { return RunTool(FXdotool, arguments, FEnvironment); }
  // The first window of the title that is mapped, or "".
  QString Window(const QString& title) {
    return Xdotool({"search", "--onlyvisible", "--name", title}).section('\n', 0, 0);
  }

  TempConfigHome FHome;
  TempFolder FFolder;
  QString FXvfb, FXdotool, FDisplay;
  QProcess FServer;
  QProcessEnvironment FEnvironment;
};

TEST_F(XServer, CtrlUShowsFindUnitEscapeClosesItAndTheProgramEndsCleanly) {
  QProcess ide;
  ide.setProcessEnvironment(FEnvironment);
  ide.start(TOLVANE_IDE, {TOLVANE_EXAMPLES "/Inventory/MainForm.pas"});
  ASSERT_TRUE(ide.waitForStarted(10000));
  QString main;
  ASSERT_TRUE(WaitFor([&] { return !(main = Window("^MainForm.pas - Tolvane$")).isEmpty(); }))
      << "no main window; the program said: " << ide.readAllStandardError().toStdString();

  Xdotool({"windowfocus", "--sync", main});
  Xdotool({"key", "ctrl+u"});
  QString dialog;
  ASSERT_TRUE(WaitFor([&] { return !(dialog = Window("^Find Unit")).isEmpty(); })) << "Ctrl+U showed no Find Unit";
  Xdotool({"windowfocus", "--sync", dialog});
  Xdotool({"key", "Escape"});
  EXPECT_TRUE(WaitFor([&] { return Window("^Find Unit").isEmpty(); })) << "Escape left Find Unit open";

  Xdotool({"windowfocus", "--sync", main});
  Xdotool({"key", "ctrl+q"});
  ASSERT_TRUE(ide.waitForFinished(20000)) << "the program did not end";
  EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ide.exitCode(), 0) << ide.readAllStandardError().toStdString();
}

} // namespace
