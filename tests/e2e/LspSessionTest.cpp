/*
 * Holds live conversations with a running `tolvane lsp` process and checks completion, document
 * changes, code actions and the add-unit command. LspSession owns the process and its two pipes,
 * and puts messages that arrive while it waits for another into Notes. LspSessionCli prepares a
 * workspace and a library folder for each test; LspAddUnitCli adds a comparison with what `tolvane
 * add-unit` writes for the same text. A test calls Start, then Open, then makes its requests, and
 * ends with ShutDown, after which Notes can be searched for what the server said unasked.
 */
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "ToolRunner.h"

#include "Documents.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the server the
// test's own environment, with whatever has been set in it by then.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// `tolvane lsp` on two pipes, spoken to a message at a time as an editor speaks to it.
class LspSession {
public:
  // In each pair index 0 is the end to read from and 1 the end to write to: the server reads in[0]
  // and writes out[1], the test keeps in[1] and out[0].
  LspSession() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
      throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The actions run in the child in the order added, so the ends are closed only after their
    // copies stand at 0 and 1. A child that kept in[1] would hold its own input open and never see
    // it end.
    for (int fd : {in[0], in[1], out[0], out[1]})
      posix_spawn_file_actions_addclose(&actions, fd);
    char* argv[] = {const_cast<char*>(TOLVANE_TOOL), const_cast<char*>("lsp"), nullptr};
    // The -1 matters to the destructor, which kills only a pid above 0; kill with -1 would signal
    // every process the user may signal.
    if (posix_spawn(&FPid, TOLVANE_TOOL, &actions, nullptr, argv, environ) != 0)
      FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The test gives up the server's ends. With out[1] still open here, a read would not report
    // the end of the output when the server dies.
    close(in[0]);
    close(out[1]);
    FIn = in[1];
    FOut = out[0];
  }
  // Cleans up after a test that left early through an ASSERT: the server is killed and then waited
  // for, so no process and no zombie stays behind. After ShutDown, FIn is -1 and FWaited is true,
  // and only the output pipe is left to close.
  ~LspSession() {
    if (FIn >= 0)
      close(FIn);
    if (FPid > 0 && !FWaited) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    close(FOut);
  }

  void Send(const QJsonObject& message) {
    // toJson gives UTF-8, so size() is the byte count that the header needs, also for text with é
    // or an emoji in it.
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    const std::string bytes = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.toStdString();
    // A failed ASSERT returns from Send alone; the test is marked as failed but its next step
    // still runs, and then usually waits for an answer in vain.
    ASSERT_EQ(write(FIn, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Request(int id, const char* method, const QJsonObject& params) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  }
  // Without an id there is no response to wait for. What the server has to say about a
  // notification arrives as a message of its own and ends up in Notes.
  void Notify(const char* method, const QJsonObject& params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }

  // The response to the request of that id; the notifications before it are kept in Notes.
  QJsonObject ResponseTo(int id) {
    for (;;) {
      const QJsonObject message = Receive();
      // An empty object means that nothing came in time, the output ended or the body was no JSON
      // object. It is handed on, and value() on it gives defaults that fail the caller's checks.
      if (message.isEmpty())
        return message;
      // A request of the server has an id too, which may equal this one, so the method is looked
      // at first. An id that is no number reads as 0, which no request here uses.
      if (!message.contains("method") && message.value("id").toInt() == id)
        return message;
      // This also keeps requests of the server and responses to other ids, so Next can still find
      // a question that arrived before the response.
      Notes.push_back(message);
    }
  }

  // The next message of that method from the server, a request or a notification; the
  // messages before it are kept in Notes, and one kept there already is taken first.
  QJsonObject Next(const char* method) {
    for (auto kept = Notes.begin(); kept != Notes.end(); ++kept)
      if (kept->value("method") == method) {
        // The message is copied before erase, which destroys the element. Taking it out lets a
        // second call for the same method wait for another message instead of returning this one
        // again.
        const QJsonObject message = *kept;
        Notes.erase(kept);
        return message;
      }
    for (;;) {
      const QJsonObject message = Receive();
      if (message.isEmpty() || message.value("method") == method)
        return message;
      Notes.push_back(message);
    }
  }
  // The answer to a request of the server.
  void Answer(const QJsonObject& request, const QJsonValue& result) {
    // The id goes back just as it came, number or string, because it alone ties the answer to the
    // server's request.
    Send({{"jsonrpc", "2.0"}, {"id", request.value("id")}, {"result", result}});
  }
  // Looks only at messages already read and not taken by Next. To show that something was never
  // sent, call it after ShutDown, which has read all that came before the shutdown response.
  bool Noted(const char* method) const {
    for (const QJsonObject& note : Notes)
      if (note.value("method") == method)
        return true;
    return false;
  }

  // Ends the session as an editor does; the exit status.
  int ShutDown() {
    // The id 999 lies clear of those the tests use and of the 100 to 300 that Complete uses.
    // Waiting for its response also moves the messages still in the pipe into Notes, which is why
    // tests look there only afterwards.
    Request(999, "shutdown", {});
    ResponseTo(999);
    Notify("exit", {});
    close(FIn);
    // Marks the pipe as closed for the destructor; a second close could hit a descriptor that has
    // since been given to something else.
    FIn = -1;
    int status = 0;
    waitpid(FPid, &status, 0);
    FWaited = true;
    // A server ended by a signal gives 128 plus its number, as a shell reports it: SIGKILL, 9,
    // gives 137, so a crash cannot pass for a normal status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // In order of arrival, which Next relies on to hand out the oldest message of a method first.
  std::vector<QJsonObject> Notes;

private:
  // One message, or an empty object after 10 s without one (the test then fails, not hangs).
  QJsonObject Receive() {
    std::string header;
    // The header is read byte by byte so that nothing of the body is taken with it. The size test
    // comes first because size() - 4 would wrap around on a shorter string and make compare throw.
    while (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0) {
      char c;
      if (!ReadSome(&c, 1))
        return {};
      header += c;
    }
    // stoul skips the blank after the first colon and stops at the CR, so "Content-Length: 52"
    // gives 52. This counts on the length being the first header field. The string is made at full
    // size to serve as the buffer.
    std::string body(std::stoul(header.substr(header.find(':') + 1)), '\0');
    if (!ReadSome(body.data(), body.size()))
      return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
  }
  // A pipe may hand over less than was asked for, so reading goes on until size bytes are there.
  // The limit of 10 s applies to each wait for more bytes, not to the whole message.
  bool ReadSome(char* to, std::size_t size) {
    for (std::size_t got = 0; got < size;) {
      pollfd wait{FOut, POLLIN, 0};
      if (poll(&wait, 1, 10000) <= 0)
        return false;
      const ssize_t n = read(FOut, to + got, size - got);
      // A read of 0 is the end of the output: the server has closed it or died, and waiting longer
      // would bring nothing.
      if (n <= 0)
        return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }

  pid_t FPid = -1;
  int FIn = -1, FOut = -1;
  // Set once the process has been waited for. From then on the system may give its pid to another
  // process, so the destructor must not signal it.
  bool FWaited = false;
};

// Both numbers count from zero, and the character counts UTF-16 units: LspAt(4, 8) in "uses Mat, "
// on the fifth line stands just after the t.
QJsonObject LspAt(int line, int character) { return {{"line", line}, {"character", character}}; }

// A copy of the example group as the workspace, with a library folder of a few units as the
// environment's library path.
class LspSessionCli : public ::testing::Test {
protected:
  // The files all hold "unit x;", so the names that completion offers can only come from the file
  // names. Mapping.inc is there to be left out: it matches "Ma", yet no expected list has it.
  void SetUp() override {
    fs::copy(TOLVANE_EXAMPLES, workspace(), fs::copy_options::recursive);
    fs::create_directories(library());
    for (const char* name : {"Math.pas", "Matrix.pp", "Format.pas", "SysUtils.pas", "Mapping.inc"})
      std::ofstream(library() + "/" + name) << "unit x;\n";
    // The library path is stored by a run of the tool itself, before any server starts. If that
    // fails, the ASSERT keeps the test body from running.
    ASSERT_EQ(RunTool({"env", "set", "LibraryPath", library()}).status, 0);
  }
  std::string workspace() const { return root.Path() + "/ws"; }
  std::string library() const { return root.Path() + "/lib"; }
  // The path is joined without percent-encoding, so relative has to be a plain name that needs
  // none.
  std::string Uri(const std::string& relative) const { return "file://" + workspace() + "/" + relative; }

  // Has to come first in a session, and uses id 1. It returns after sending `initialized`, without
  // waiting for any search of the workspace to end; Complete does that.
  void Start(LspSession& session, const QJsonObject& options = {}) {
    QJsonObject params{{"processId", QJsonValue::Null},
                       {"rootUri", QString::fromStdString("file://" + workspace())},
                       {"capabilities", QJsonObject{}}};
    if (!options.isEmpty())
      params["initializationOptions"] = options;
    session.Request(1, "initialize", params);
    // A missing answer gives an empty object here, so both checks below fail rather than pass
    // unnoticed.
    const QJsonObject caps = session.ResponseTo(1).value("result").toObject().value("capabilities").toObject();
    EXPECT_TRUE(caps.value("completionProvider").toObject().value("triggerCharacters").toArray().contains(" "));
    EXPECT_TRUE(
        caps.value("executeCommandProvider").toObject().value("commands").toArray().contains("tolvane.addUnit"));
    session.Notify("initialized", {});
  }

  // The text travels with the notification, so it may differ from the file on disk or have no file
  // at all. The version starts at 1, and tests that send changes go on from 2.
  void Open(LspSession& session, const std::string& uri, const std::string& text) {
    session.Notify("textDocument/didOpen", {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)},
                                                                         {"languageId", "pascal"},
                                                                         {"version", 1},
                                                                         {"text", QString::fromStdString(text)}}}});
  }

  // The completion list once the search has ended.
  QJsonObject Complete(LspSession& session, const std::string& uri, QJsonObject position) {
    // While the server still searches, it marks its list as incomplete, so the question is put
    // again every 20 ms under a fresh id. After 200 pauses, about 4 s, the incomplete list is
    // returned as it is and the test's comparison fails.
    for (int attempt = 0;; ++attempt) {
      session.Request(100 + attempt, "textDocument/completion",
                      {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)}}}, {"position", position}});
      const QJsonObject list = session.ResponseTo(100 + attempt).value("result").toObject();
      if (!list.value("isIncomplete").toBool() || attempt == 200)
        return list;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Built before SetUp runs and kept until the test is over, so it covers the `env set` run as
  // well as every server the test starts.
  const TempConfigHome home;
  const TempFolder root;
};

// Keeps the server's order, so comparing the result with an expected list checks the order too.
std::vector<std::string> LspLabels(const QJsonObject& list) {
  std::vector<std::string> labels;
  for (const QJsonValue& item : list.value("items").toArray())
    labels.push_back(item.toObject().value("label").toString().toStdString());
  return labels;
}

// The label of the first item marked as preselected, or an empty string if none is, which is also
// what cases with an empty list expect.
std::string LspPreselected(const QJsonObject& list) {
  for (const QJsonValue& item : list.value("items").toArray())
    if (item.toObject().value("preselect").toBool())
      return item.toObject().value("label").toString().toStdString();
  return "";
}

TEST_F(LspSessionCli, CompletesAUsesClauseAsTheAddUnitDialogLists) {
  LspSession session;
  Start(session);
  const std::string uri = Uri("Lib/MathTools.pas");
  const std::string text = "unit MathTools;\r\n\r\ninterface\r\n\r\nuses Mat, {ma} Logging;\r\n\r\nimplementation\r\n"
                           "\r\nuses\r\n  Sys;\r\n\r\nend.\r\n";
  Open(session, uri, text);
  struct Case {
    const char* name;
    QJsonObject position;
    std::vector<std::string> labels;
    std::string preselected;
  };
  // Matching ignores case and looks anywhere in the name, so "Mat" finds Format. Format comes
  // first in the list but does not begin with the letters typed, so Math is selected; with "Ma" it
  // is MainForm.
  const std::vector<Case> cases = {
      // Every name that holds it, the first that begins with it selected.
      {"a name begun in the interface's clause", LspAt(4, 8), {"Format", "Math", "MathTools", "Matrix"}, "Math"},
      {"the project's units too, in the list's order",
       LspAt(4, 7),
       {"Format", "MainForm", "Math", "MathTools", "Matrix"},
       "MainForm"},
      {"in the implementation's clause", LspAt(9, 5), {"SysUtils"}, "SysUtils"},
      {"inside a comment of a clause", LspAt(4, 12), {}, ""},
      {"outside any clause", LspAt(2, 9), {}, ""},
  };
  for (const Case& c : cases) {
    const QJsonObject list = Complete(session, uri, c.position);
    EXPECT_FALSE(list.value("isIncomplete").toBool()) << c.name;
    EXPECT_EQ(LspLabels(list), c.labels) << c.name;
    EXPECT_EQ(LspPreselected(list), c.preselected) << c.name;
  }
  // Each with its file, replacing what is typed of the name.
  const QJsonObject math = Complete(session, uri, LspAt(4, 8)).value("items").toArray().at(1).toObject();
  EXPECT_EQ(math.value("detail").toString().toStdString(), library() + "/Math.pas");
  // Character 5 is the M after "uses ", so accepting the item replaces the three letters typed
  // instead of adding the name behind them.
  EXPECT_EQ(math.value("textEdit").toObject().value("range").toObject().value("start").toObject(), LspAt(4, 5));
  EXPECT_EQ(session.ShutDown(), 0);
}

TEST_F(LspSessionCli, IncrementalChangesCountUtf16UnitsOnLinesOfAnyEnding) {
  LspSession session;
  Start(session);
  const std::string uri = Uri("Lib/Fresh.pas");
  // é is one UTF-16 unit, 😀 two; the line ends in CR LF, the next in LF.
  Open(session, uri,
       "unit Fresh;\r\ninterface\r\nuses {\xC3\xA9\xF0\x9F\x98\x80} \r\n  Logging;\nimplementation\nend.\n");
  // "Ma" typed after the comment's "} " (character 11), then "t" after it.
  session.Notify(
      "textDocument/didChange",
      {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)}, {"version", 2}}},
       {"contentChanges",
        QJsonArray{
            QJsonObject{{"range", QJsonObject{{"start", LspAt(2, 11)}, {"end", LspAt(2, 11)}}}, {"text", "Ma"}},
            QJsonObject{{"range", QJsonObject{{"start", LspAt(2, 13)}, {"end", LspAt(2, 13)}}}, {"text", "t,"}}}}});
  // The second change is counted in the text that the first one left: "Ma" goes in at 11, "t," at
  // 13, and 14 is just after the "Mat" they form, before the comma.
  EXPECT_EQ(LspLabels(Complete(session, uri, LspAt(2, 14))),
            (std::vector<std::string>{"Format", "Math", "MathTools", "Matrix"}));
  // The whole text replaced.
  session.Notify("textDocument/didChange",
                 {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)}, {"version", 3}}},
                  {"contentChanges", QJsonArray{QJsonObject{{"text", "program P;\nuses Sy"}}}}});
  EXPECT_EQ(LspLabels(Complete(session, uri, LspAt(1, 7))), (std::vector<std::string>{"SysUtils"}));
  // A change to a document not open is told in the client's log, and the server goes on.
  session.Notify("textDocument/didChange",
                 {{"textDocument", QJsonObject{{"uri", "file:///nowhere.pas"}, {"version", 1}}},
                  {"contentChanges", QJsonArray{QJsonObject{{"text", ""}}}}});
  // ShutDown comes before the search for the log message, because its wait for a response is what
  // reads that message into Notes.
  EXPECT_EQ(session.ShutDown(), 0);
  bool told = false;
  for (const QJsonObject& note : session.Notes)
    told = told || (note.value("method") == "window/logMessage" &&
                    note.value("params").toObject().value("message").toString().contains("nowhere.pas"));
  EXPECT_TRUE(told);
}

TEST_F(LspSessionCli, AChangeListWithAChangeThatCannotBeMadeLeavesTheTextAsItWas) {
  LspSession session;
  Start(session);
  const std::string uri = Uri("Lib/Fresh.pas");
  Open(session, uri, "program P;\nuses Sy");
  // Builds one entry of contentChanges; the position pair goes in unchecked, so a range that runs
  // backwards can be made with it.
  const auto change = [](QJsonObject start, QJsonObject end, const char* text) {
    return QJsonObject{{"range", QJsonObject{{"start", start}, {"end", end}}}, {"text", text}};
  };
  // A line put before the uses clause, then changes that cannot be made: a range that ends
  // before it starts, a change without its text.
  for (const QJsonObject& bad : {change(LspAt(0, 5), LspAt(0, 1), "x"), QJsonObject{{"range", QJsonObject{}}}})
    session.Notify("textDocument/didChange",
                   {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)}, {"version", 2}}},
                    {"contentChanges", QJsonArray{change(LspAt(0, 0), LspAt(0, 0), "{ moved }\n"), bad}}});
  EXPECT_EQ(LspLabels(Complete(session, uri, LspAt(1, 7))), (std::vector<std::string>{"SysUtils"}));
  EXPECT_EQ(session.ShutDown(), 0);
  int told = 0;
  for (const QJsonObject& note : session.Notes)
    told += note.value("method") == "window/logMessage" &&
            note.value("params").toObject().value("message").toString().startsWith("textDocument/didChange");
  // Exactly one message for each of the two refused lists; the comparison above adds 1 for a match
  // and 0 otherwise.
  EXPECT_EQ(told, 2);
}

TEST_F(LspSessionCli, AProjectThatCannotBeReadIsToldInTheClientsLog) {
  LspSession session;
  // The missing project does not keep the session from starting: Start still gets its
  // capabilities, and the failure arrives as a log message of type 1, an error.
  Start(session, {{"project", "Missing.dpr"}});
  EXPECT_EQ(session.ShutDown(), 0);
  bool told = false;
  for (const QJsonObject& note : session.Notes)
    told = told || (note.value("method") == "window/logMessage" && note.value("params").toObject().value("type") == 1 &&
                    note.value("params").toObject().value("message").toString().contains("Missing.dpr"));
  EXPECT_TRUE(told);
}

// The text with a workspace edit's edits of the document applied, as a client applies them.
std::string Applied(std::string text, const QJsonObject& edit, const std::string& uri) {
  // The edits are looked up under the URI exactly as the test sent it. An answer under another
  // spelling of it gives an empty list and fails the next check.
  const QJsonArray edits = edit.value("changes").toObject().value(QString::fromStdString(uri)).toArray();
  EXPECT_FALSE(edits.isEmpty());
  // From the last to the first, so that each range is still in the text as it was.
  for (qsizetype i = edits.size() - 1; i >= 0; --i) {
    const QJsonObject range = edits[i].toObject().value("range").toObject();
    // Turns a position in UTF-16 units into a byte offset in text as it stands now. That is right
    // for ranges counted in the old text as long as only later parts have been changed.
    const auto at = [&text](const QJsonObject& p) {
      return tolvane::lsp::OffsetAt(text, {static_cast<std::size_t>(p.value("line").toInt()),
                                           static_cast<std::size_t>(p.value("character").toInt())});
    };
    // Both offsets are taken before the replacement, which would shift the end.
    const std::size_t start = at(range.value("start").toObject()), end = at(range.value("end").toObject());
    text.replace(start, end - start, edits[i].toObject().value("newText").toString().toStdString());
  }
  return text;
}

// Binary mode keeps CR LF as it is, so comparisons see the real line ends. A file that cannot be
// opened reads as empty.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LspAddUnitCli : public LspSessionCli {
protected:
  // With a null part the third argument is left out and the server picks the clause itself. The
  // result is only the response to the command; the edit or the question comes as a separate
  // request, to be fetched with Next.
  QJsonObject AddUnit(LspSession& session, int id, const std::string& uri, const char* unit, const char* part) {
    QJsonArray arguments{QString::fromStdString(uri), unit};
    if (part != nullptr)
      arguments.append(part);
    session.Request(id, "workspace/executeCommand", {{"command", "tolvane.addUnit"}, {"arguments", arguments}});
    return session.ResponseTo(id);
  }
  // What `tolvane add-unit` makes of the same text in a file of its own.
  std::string AddedByTool(const std::string& name, const std::string& text, const char* unit,
                          const std::vector<std::string>& options) {
    // The copy goes to a folder beside the workspace, so the tool's writing does not touch the
    // files that the server looks at.
    const std::string path = root.Path() + "/tool/" + name;
    fs::create_directories(fs::path(path).parent_path());
    // The unnamed stream is destroyed at the end of this statement, so the text is written out and
    // the file closed before the tool opens it.
    std::ofstream(path, std::ios::binary) << text;
    std::vector<std::string> args{"add-unit", path, unit};
    args.insert(args.end(), options.begin(), options.end());
    const ToolResult result = RunTool(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return FileText(path);
  }
};

TEST_F(LspAddUnitCli, TheEditIsTheOneAddUnitMakesOfTheUnsavedText) {
  struct Case {
    const char* name;
    const char* file;
    std::string edited; // the unsaved change: put before the file's text
    const char* unit;
    const char* part;
  };
  const std::vector<Case> cases = {
      {"the interface's clause, made", "Lib/MathTools.pas", "{ unsaved }\n", "SysUtils", "interface"},
      {"the implementation's clause, appended", "Lib/MathTools.pas", "", "StrUtils", "implementation"},
      {"the part where the cursor stands (the start)", "Lib/MathTools.pas", "", "Classes", nullptr},
      // Line ends in CR LF; characters of two UTF-16 units before the edit on its line.
      {"a list of CR LF lines", "Inventory/StockItems.pas", "{\xC3\xA9\xF0\x9F\x98\x80}\r\n", "Math", "interface"},
      {"a program's single clause", "Inventory/Inventory.dpr", "", "Classes", "implementation"},
  };
  // One session serves all the cases. MathTools.pas comes up three times with its own text each
  // time, so every round closes its document before the next opens it.
  LspSession session;
  Start(session);
  int id = 10;
  for (const Case& c : cases) {
    const std::string path = workspace() + "/" + c.file, uri = Uri(c.file);
    const std::string saved = FileText(path);
    // The server gets this text only through Open, while the file keeps its saved content; an edit
    // worked out from the file would not fit it where the two differ.
    std::string text = c.edited + saved;
    // The clause is kept in the last line of StockItems' uses list, after the emoji.
    if (std::string(c.file) == "Inventory/StockItems.pas")
      text.replace(text.find("SysUtils, AppConsts;"), 20, "SysUtils, {\xC3\xA9\xF0\x9F\x98\x80} AppConsts;");
    Open(session, uri, text);
    const QJsonObject response = AddUnit(session, ++id, uri, c.unit, c.part);
    EXPECT_FALSE(response.contains("error")) << c.name;
    const QJsonObject apply = session.Next("workspace/applyEdit");
    ASSERT_FALSE(apply.isEmpty()) << c.name;
    // applyEdit is a request, so the server is owed an answer, as an editor would give it.
    session.Answer(apply, QJsonObject{{"applied", true}});
    std::vector<std::string> options;
    if (c.part != nullptr)
      options = {"--part", c.part};
    const std::string applied = Applied(text, apply.value("params").toObject().value("edit").toObject(), uri);
    EXPECT_EQ(applied, AddedByTool(c.file, text, c.unit, options)) << c.name;
    // Guards against an empty success: if neither the server nor the tool had added anything, the
    // two texts would still be equal.
    EXPECT_NE(applied.find(c.unit), std::string::npos) << c.name;
    // The server never writes the file.
    EXPECT_EQ(FileText(path), saved) << c.name;
    session.Notify("textDocument/didClose", {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)}}}});
  }
  EXPECT_EQ(session.ShutDown(), 0);
}

TEST_F(LspAddUnitCli, AUnitUsedAlreadyIsRefusedWithTheEditorsMessage) {
  LspSession session;
  Start(session);
  const std::string uri = Uri("Inventory/StockItems.pas");
  Open(session, uri, FileText(workspace() + "/Inventory/StockItems.pas"));
  // The file spells it SysUtils; the lower-case name shows that units are compared without regard
  // to case.
  const QJsonObject response = AddUnit(session, 20, uri, "sysutils", "implementation");
  EXPECT_FALSE(response.contains("error"));
  // isNull is false for a missing result, so the command must have been answered, with null. The
  // refusal is a message to the user and not an error of the request.
  EXPECT_TRUE(response.value("result").isNull());
  const QJsonObject shown = session.Next("window/showMessage");
  EXPECT_TRUE(shown.value("params").toObject().value("message").toString().contains("already used"));
  // Bad arguments are the request's error, not the server's end.
  EXPECT_EQ(AddUnit(session, 21, uri, "Math", "body").value("error").toObject().value("code").toInt(), -32602);
  // Sent by hand because AddUnit can only send strings; here the single argument is a number where
  // the URI belongs.
  session.Request(22, "workspace/executeCommand", {{"command", "tolvane.addUnit"}, {"arguments", QJsonArray{1}}});
  EXPECT_EQ(session.ResponseTo(22).value("error").toObject().value("code").toInt(), -32602);
  // A name that no uses list can hold is refused before the text is looked at.
  EXPECT_TRUE(AddUnit(session, 24, uri, "my unit", nullptr).value("result").isNull());
  EXPECT_TRUE(session.Next("window/showMessage")
                  .value("params")
                  .toObject()
                  .value("message")
                  .toString()
                  .contains("'my unit' is not a unit name"));
  // A file that is neither open nor readable fails the request.
  const QJsonObject missing = AddUnit(session, 23, Uri("Lib/Missing.pas"), "Math", nullptr);
  // The arguments are well formed this time, so the code differs from the -32602 above: the
  // request was understood but could not be carried out.
  EXPECT_EQ(missing.value("error").toObject().value("code").toInt(), -32803);
  EXPECT_TRUE(missing.value("error").toObject().value("message").toString().contains("Missing.pas"));
  EXPECT_EQ(session.ShutDown(), 0);
  // Asked after ShutDown, so it covers the whole session: none of the refused commands led to an
  // edit.
  EXPECT_FALSE(session.Noted("workspace/applyEdit"));
}

TEST_F(LspAddUnitCli, AUriOfNoLocalAbsolutePathIsRefusedNotReadElsewhere) {
  // Each would read a file the URI does not name: one beside the server's working folder,
  // or /Lib/MathTools.pas for another machine's.
  const std::string relative = "Lib/MathTools.pas";
  // One path without a leading slash, one with the name of another host, and one that is no file
  // URI at all.
  const std::vector<std::string> uris = {"file:" + relative, "file://elsewhere" + workspace() + "/" + relative,
                                         "http://example.org/MathTools.pas"};
  LspSession session;
  Start(session);
  int id = 30;
  for (const std::string& uri : uris) {
    // The document is opened under the same URI first, so the refusal is due to the URI itself and
    // not to a text that the server lacks.
    Open(session, uri, FileText(workspace() + "/" + relative));
    const QJsonObject response = AddUnit(session, ++id, uri, "SysUtils", "interface");
    EXPECT_EQ(response.value("error").toObject().value("code").toInt(), -32602) << uri;
  }
  // The same file by its local URIs is served.
  for (const std::string& uri : {Uri(relative), "file://localhost" + workspace() + "/" + relative}) {
    Open(session, uri, FileText(workspace() + "/" + relative));
    EXPECT_FALSE(AddUnit(session, ++id, uri, "SysUtils", "interface").contains("error")) << uri;
    // Next takes the request out of Notes, so the second URI cannot pass on the edit made for the
    // first.
    EXPECT_FALSE(session.Next("workspace/applyEdit").isEmpty()) << uri;
  }
  EXPECT_EQ(session.ShutDown(), 0);
}

TEST_F(LspAddUnitCli, AUnitOfTheImplementationMovesOnlyOnTheClientsYes) {
  const std::string uri = Uri("Inventory/StockItems.pas");
  const std::string text = FileText(workspace() + "/Inventory/StockItems.pas");
  // Each answer gets a session of its own, so the second one starts from the same text and Notes
  // holds only what belongs to that answer.
  for (const char* answer : {"No", "Yes"}) {
    LspSession session;
    Start(session);
    Open(session, uri, text);
    EXPECT_FALSE(AddUnit(session, 30, uri, "MathTools", "interface").contains("error")) << answer;
    const QJsonObject question = session.Next("window/showMessageRequest");
    ASSERT_FALSE(question.isEmpty()) << answer;
    EXPECT_TRUE(question.value("params").toObject().value("message").toString().contains("MathTools"));
    // The reply names the chosen button by its title, which is all the server has to tell yes from
    // no.
    session.Answer(question, QJsonObject{{"title", answer}});
    if (std::string(answer) == "No") {
      // The server reads the answer before the shutdown request, so an edit made in spite of the
      // "No" would have reached Notes by the time it is searched.
      EXPECT_EQ(session.ShutDown(), 0);
      EXPECT_FALSE(session.Noted("workspace/applyEdit"));
      continue;
    }
    const QJsonObject apply = session.Next("workspace/applyEdit");
    ASSERT_FALSE(apply.isEmpty());
    session.Answer(apply, QJsonObject{{"applied", true}});
    // Two edits, the entry taken out and put in, not one over all the text between them.
    const QJsonArray edits = apply.value("params")
                                 .toObject()
                                 .value("edit")
                                 .toObject()
                                 .value("changes")
                                 .toObject()
                                 .value(QString::fromStdString(uri))
                                 .toArray();
    EXPECT_EQ(edits.size(), 2);
    // The tool meets the same question when it moves a unit, and `--answer yes` settles it in
    // advance, so both sides make the same move.
    EXPECT_EQ(Applied(text, apply.value("params").toObject().value("edit").toObject(), uri),
              AddedByTool("StockItems.pas", text, "MathTools", {"--part", "interface", "--answer", "yes"}));
    EXPECT_EQ(session.ShutDown(), 0);
  }
}

TEST_F(LspAddUnitCli, CodeActionsAddAUnitTheSearchFoundAndTheFileDoesNotUse) {
  LspSession session;
  Start(session);
  const std::string unitUri = Uri("Lib/MathTools.pas"), programUri = Uri("Inventory/Inventory.dpr");
  Open(session, unitUri,
       "unit MathTools;\r\n\r\ninterface\r\n\r\nuses SysUtils;\r\n\r\nimplementation\r\n\r\nfunction F: string;\r\n"
       "begin\r\n  Result := Format('%d', [Quantity]);\r\nend;\r\n\r\nend.\r\n");
  Open(session, programUri, "program Inventory;\nuses SysUtils;\nbegin\n  math;\nend.\n");
  // The list itself is not used. Complete returns once the search has ended, and before that a
  // code action could miss a unit that has not been found yet.
  Complete(session, unitUri, LspAt(4, 6)); // once the search has ended
  struct Case {
    const char* name;
    std::string uri;
    QJsonObject cursor;
    std::vector<std::string> titles;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"a unit found, inside its name",
       unitUri,
       LspAt(10, 14),
       {"Add unit Format to the interface uses clause", "Add unit Format to the implementation uses clause"},
       {"interface", "implementation"}},
      {"at the name's end",
       unitUri,
       LspAt(10, 18),
       {"Add unit Format to the interface uses clause", "Add unit Format to the implementation uses clause"},
       {"interface", "implementation"}},
      {"a word that is no unit", unitUri, LspAt(10, 28), {}, {}},
      {"a unit used already", unitUri, LspAt(4, 7), {}, {}},
      {"the unit's own name", unitUri, LspAt(0, 7), {}, {}},
      {"a program, spelled as found", programUri, LspAt(3, 3), {"Add unit Math to the uses clause"}, {"program"}},
  };
  int id = 40;
  // Ends up with the command of the last action seen. The program's case comes last and has a
  // single action, so that is the one run below; a case added after it that has actions would
  // change this.
  QJsonObject programCommand;
  for (const Case& c : cases) {
    session.Request(++id, "textDocument/codeAction",
                    {{"textDocument", QJsonObject{{"uri", QString::fromStdString(c.uri)}}},
                     {"range", QJsonObject{{"start", c.cursor}, {"end", c.cursor}}},
                     {"context", QJsonObject{{"diagnostics", QJsonArray()}}}});
    const QJsonArray actions = session.ResponseTo(id).value("result").toArray();
    std::vector<std::string> titles, parts;
    for (const QJsonValue& action : actions) {
      titles.push_back(action.toObject().value("title").toString().toStdString());
      const QJsonObject command = action.toObject().value("command").toObject();
      EXPECT_EQ(command.value("command").toString(), "tolvane.addUnit") << c.name;
      EXPECT_EQ(command.value("arguments").toArray().at(0).toString().toStdString(), c.uri) << c.name;
      // The third argument is the part, "program" where the file has a single uses clause. It is
      // compared separately because the title does not carry it word for word.
      parts.push_back(command.value("arguments").toArray().at(2).toString().toStdString());
      programCommand = command;
    }
    EXPECT_EQ(titles, c.titles) << c.name;
    EXPECT_EQ(parts, c.parts) << c.name;
  }
  // The action's command adds the unit.
  session.Request(++id, "workspace/executeCommand",
                  {{"command", programCommand.value("command")}, {"arguments", programCommand.value("arguments")}});
  const QJsonObject apply = session.Next("workspace/applyEdit");
  ASSERT_FALSE(apply.isEmpty());
  // The expected text is written out here, not taken from the tool: Math goes on a line of its
  // own, indented by two blanks, and the "math" in the program's body stays as typed.
  EXPECT_EQ(Applied("program Inventory;\nuses SysUtils;\nbegin\n  math;\nend.\n",
                    apply.value("params").toObject().value("edit").toObject(), programUri),
            "program Inventory;\nuses SysUtils,\n  Math;\nbegin\n  math;\nend.\n");
  session.Answer(apply, QJsonObject{{"applied", true}});
  EXPECT_EQ(session.ShutDown(), 0);
}

} // namespace
