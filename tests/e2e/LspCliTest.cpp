/*
 * Feeds the tool's `lsp` command complete inputs prepared in advance, one run of the tool for
 * each, and judges the run by its exit status, its output and its error text. LspRequest and
 * LspNotification build JSON-RPC text that LspFramed wraps; LspMessagesIn takes the output apart
 * again, and LspResponseTo and LspErrorCode pick the wanted answer out of it. Nothing can be sent
 * in reply to the server, so an input holds its whole conversation, usually opening with
 * kLspInitialize and closing with kLspShutdownExit.
 */
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <random>

namespace {

// The length counts bytes, not characters: "{}" is sent as "Content-Length: 2", an empty line,
// then the two bytes. The body is not looked at, so a test can frame a malformed message
// correctly.
std::string LspFramed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// params is pasted in as raw JSON, so it must be a complete value such as "{}" or "null"; method
// is not escaped either.
std::string LspRequest(int id, const std::string& method, const std::string& params = "{}") {
  return LspFramed(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method + R"(","params":)" +
                   params + "}");
}

std::string LspNotification(const std::string& method, const std::string& params = "{}") {
  return LspFramed(R"({"jsonrpc":"2.0","method":")" + method + R"(","params":)" + params + "}");
}

// This takes id 1 and the shutdown below takes id 99. A case that looks for its own answer needs
// another id, because LspResponseTo returns the first match.
const std::string kLspInitialize =
    LspRequest(1, "initialize", R"({"processId":null,"rootUri":null,"capabilities":{}})") +
    LspNotification("initialized");
const std::string kLspShutdownExit = LspRequest(99, "shutdown", "null") + LspNotification("exit", "null");

// The messages the server wrote, each checked to be framed as the protocol frames them.
std::vector<QJsonObject> LspMessagesIn(const std::string& out) {
  std::vector<QJsonObject> messages;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::string head = "Content-Length: ";
    EXPECT_EQ(out.compare(at, head.size(), head), 0) << out.substr(at, 40);
    const std::size_t end = out.find("\r\n\r\n", at);
    // EXPECT only records a failure, and ASSERT cannot be used in a function that returns a value,
    // so broken framing has to leave the loop here, before a length is read from it.
    if (end == std::string::npos || out.compare(at, head.size(), head) != 0)
      break;
    const std::size_t length = std::stoul(out.substr(at + head.size(), end - at - head.size()));
    const std::string body = out.substr(end + 4, length);
    // substr gives fewer bytes when the output is cut short, which shows here; the next position
    // then lies past the end and the loop stops.
    EXPECT_EQ(body.size(), length);
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    EXPECT_TRUE(document.isObject()) << body;
    messages.push_back(document.object());
    at = end + 4 + length;
  }
  return messages;
}

// The responses by id; a response to a message without a usable id is under null.
QJsonObject LspResponseTo(const std::vector<QJsonObject>& messages, const QJsonValue& id) {
  // Messages with a method are passed over because a request of the server carries an id as well.
  // A missing id is Undefined, which does not equal Null, so a lookup under null finds only an
  // explicit null id.
  for (const QJsonObject& message : messages)
    if (!message.contains("method") && message.value("id") == id)
      return message;
  return {};
}

// Gives 0 for a response without an error and for the empty object of a missing response, so a
// lost answer fails a comparison with a real code.
int LspErrorCode(const QJsonObject& response) { return response.value("error").toObject().value("code").toInt(); }

TEST(LspCli, InitializeTellsTheCapabilities) {
  const ToolResult r = RunTool({"lsp"}, kLspInitialize + kLspShutdownExit);
  EXPECT_EQ(r.status, 0) << r.err;
  const QJsonObject result = LspResponseTo(LspMessagesIn(r.out), 1).value("result").toObject();
  const QJsonObject sync = result.value("capabilities").toObject().value("textDocumentSync").toObject();
  EXPECT_EQ(sync.value("change").toInt(), 2); // incremental
  EXPECT_TRUE(sync.value("openClose").toBool());
  EXPECT_EQ(result.value("serverInfo").toObject().value("name").toString(), "tolvane");
  // A missing result would be Undefined and fail, so this asks for a result that is present and
  // null.
  EXPECT_EQ(LspResponseTo(LspMessagesIn(r.out), 99).value("result"), QJsonValue(QJsonValue::Null));
}

// The status is 0 in the cases where a shutdown request was served and 1 in the others, whether
// the input ends with an exit notification or just stops.
TEST(LspCli, TheLifecycleDecidesTheExitStatusAndWhatIsServed) {
  struct Case {
    const char* name;
    std::string input;
    int status;
    std::vector<std::pair<int, int>> errors; // request id, error code
  };
  // The last case is run again below through cases.back(), so a new case belongs before it.
  const std::vector<Case> cases = {
      {"shutdown then exit", kLspInitialize + kLspShutdownExit, 0, {}},
      {"exit without shutdown", kLspInitialize + LspNotification("exit", "null"), 1, {}},
      {"input ends after shutdown", kLspInitialize + LspRequest(99, "shutdown", "null"), 0, {}},
      {"input ends without shutdown", kLspInitialize, 1, {}},
      {"nothing at all", "", 1, {}},
      {"a request before initialize",
       LspRequest(5, "textDocument/completion") + LspNotification("textDocument/didOpen") + kLspInitialize +
           kLspShutdownExit,
       0,
       {{5, -32002}}},
      {"unknown methods",
       kLspInitialize + LspRequest(6, "tolvane/nothing") + LspNotification("tolvane/nothing") +
           LspNotification("$/cancelRequest", R"({"id":1})") + kLspShutdownExit,
       0,
       {{6, -32601}}},
      {"a second initialize",
       kLspInitialize + LspRequest(7, "initialize", R"({"capabilities":{}})") + kLspShutdownExit,
       0,
       {{7, -32600}}},
      {"a request after shutdown",
       kLspInitialize + LspRequest(8, "shutdown", "null") + LspRequest(9, "textDocument/completion") +
           LspNotification("exit"),
       0,
       {{9, -32600}}},
      {"initialize without its params", LspRequest(1, "initialize", "null") + kLspInitialize + kLspShutdownExit, 0, {}},
  };
  for (const Case& c : cases) {
    const ToolResult r = RunTool({"lsp"}, c.input);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    const std::vector<QJsonObject> messages = LspMessagesIn(r.out);
    for (const auto& [id, code] : c.errors)
      EXPECT_EQ(LspErrorCode(LspResponseTo(messages, id)), code) << c.name;
  }
  // initialize with its params missing is refused, and a proper one after it still serves.
  const ToolResult r = RunTool({"lsp"}, cases.back().input);
  const std::vector<QJsonObject> messages = LspMessagesIn(r.out);
  ASSERT_GE(messages.size(), 2u);
  // Both initialize requests have id 1, so a lookup by id would find only the refusal; the two
  // answers are told apart by their order.
  EXPECT_EQ(LspErrorCode(messages[0]), -32602);
  EXPECT_TRUE(messages[1].contains("result"));
}

// Each body is wrong but its frame is right, so the server knows where the next message starts and
// can go on to answer the shutdown with id 99. The error carries the message's id where that is a
// usable number or string, otherwise null.
TEST(LspCli, AMalformedMessageGetsAProtocolErrorAndTheServerGoesOn) {
  struct Case {
    const char* name;
    std::string body;
    QJsonValue id; // the id the error answers
    int code;
  };
  // The last case sends didOpen with an id, which makes it a request; it is answered as an unknown
  // method, not as one with bad params.
  const std::vector<Case> cases = {
      {"not JSON", "{\"jsonrpc\":\"2.0\",\"id\":", QJsonValue::Null, -32700},
      {"bytes that are no UTF-8", std::string("\xff\xfe{}\x80", 5), QJsonValue::Null, -32700},
      {"nested too deep", std::string(100000, '['), QJsonValue::Null, -32700},
      {"a batch", R"([{"jsonrpc":"2.0","id":3,"method":"shutdown"}])", QJsonValue::Null, -32600},
      {"a number", "42", QJsonValue::Null, -32600},
      {"an id that is an object", R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})", QJsonValue::Null, -32600},
      {"a method that is a number", R"({"jsonrpc":"2.0","id":4,"method":4})", 4, -32600},
      {"params that are a string", R"({"jsonrpc":"2.0","id":"s","method":"shutdown","params":"x"})", "s", -32600},
      {"neither method nor id", R"({"jsonrpc":"2.0"})", QJsonValue::Null, -32600},
      {"didOpen without its document", R"({"jsonrpc":"2.0","id":5,"method":"textDocument/didOpen"})", 5, -32601},
  };
  for (const Case& c : cases) {
    const ToolResult r = RunTool({"lsp"}, kLspInitialize + LspFramed(c.body) + kLspShutdownExit);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    const std::vector<QJsonObject> messages = LspMessagesIn(r.out);
    EXPECT_EQ(LspErrorCode(LspResponseTo(messages, c.id)), c.code) << c.name;
    // The server still serves what follows.
    EXPECT_TRUE(LspResponseTo(messages, 99).contains("result")) << c.name;
  }
}

// Here the framing itself is broken, so the start of a next message cannot be found and the run
// ends with status 1, after telling the reason in the error text.
TEST(LspCli, InputThatCannotBeFollowedEndsTheServerCleanly) {
  struct Case {
    const char* name;
    std::string input;
    const char* told;
  };
  // The two huge lengths fail differently: 99999999999999 fits in 64 bits and is over the limit,
  // while the longer run of nines does not fit and counts as no number.
  const std::vector<Case> cases = {
      {"no Content-Length", "Content-Type: x\r\n\r\n{}", "no Content-Length"},
      {"a length that is no number", "Content-Length: ten\r\n\r\n{}", "not a number"},
      {"a negative length", "Content-Length: -2\r\n\r\n{}", "not a number"},
      {"two lengths", "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", "two lengths"},
      {"a length beyond the limit", "Content-Length: 99999999999999\r\n\r\n{}", "longer than the limit"},
      {"a length beyond any number", "Content-Length: 999999999999999999999999\r\n\r\n{}", "not a number"},
      {"a header line without a colon", "Content-Length 2\r\n\r\n{}", "without a colon"},
      {"a header that never ends", std::string(20000, 'a'), "header is longer"},
      {"input ending inside the header", "Content-Length: 2\r\n", "ended inside a message's header"},
      {"input ending inside the body", "Content-Length: 100\r\n\r\n{}", "ended inside a message's body"},
  };
  for (const Case& c : cases) {
    const ToolResult r = RunTool({"lsp"}, kLspInitialize + c.input);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << c.name << ": " << r.err;
    // What came before the broken message was served.
    EXPECT_TRUE(LspResponseTo(LspMessagesIn(r.out), 1).contains("result")) << c.name;
  }
}

TEST(LspCli, AHeaderIsReadAsTheProtocolAllows) {
  // Field names in any case, other fields, blanks around the value, LF alone.
  const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";
  const std::string input = "content-length:  " + std::to_string(body.size()) +
                            " \r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\n\n" + body +
                            kLspShutdownExit;
  // The first header line ends in CR LF, the second and the empty one in LF alone. A length
  // misread by even one byte would also spoil the shutdown that follows, and with it the status.
  const ToolResult r = RunTool({"lsp"}, input);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(LspResponseTo(LspMessagesIn(r.out), 1).contains("result"));
}

TEST(LspCli, RandomBytesNeverCrashOrHangTheServer) {
  // The fixed seed gives the same inputs on every run, so a failure can be repeated from the run
  // number in its message.
  std::mt19937 random(24);
  const std::vector<std::string> pieces = {
      "Content-Length: ",          "12", "\r\n", "\r\n\r\n", "{", "}",       "\"id\":1,",
      "\"method\":\"initialize\"", "[",  "\xff", "\0",       ":", "99999999"};
  // Odd runs begin with a valid initialize, so that the noise reaches a server already in service;
  // even runs meet it cold. Each adds 60 parts, about a third of them single random bytes and the
  // rest protocol fragments that get further into the parser.
  for (int run = 0; run < 20; ++run) {
    std::string input = run % 2 ? kLspInitialize : "";
    for (int i = 0; i < 60; ++i) {
      if (random() % 3 == 0)
        input += static_cast<char>(random() % 256);
      else
        input += pieces[random() % pieces.size()];
    }
    const ToolResult r = RunTool({"lsp"}, input);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << "run " << run << ": status " << r.status << " " << r.err;
  }
}

} // namespace
