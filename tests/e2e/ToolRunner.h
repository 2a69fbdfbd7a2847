#pragma once

#include <string>
#include <vector>

struct ToolResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the command-line tool with the arguments and collects what it prints; standard
// input is empty, or holds the input's bytes.
ToolResult RunTool(const std::vector<std::string>& args);
ToolResult RunTool(const std::vector<std::string>& args, const std::string& input);

// The tool run as a user whom a file's mode binds: as root, which reads and writes whatever
// the mode says, as the user nobody (65534); as any other user, as that user. The folders
// and files it is to read must then let others read them.
ToolResult RunToolUnprivileged(const std::vector<std::string>& args);

// The same for any program: argv[0] names it, found on PATH when it has no slash.
ToolResult RunProgram(const std::vector<std::string>& argv);

// A file with these bytes in a fresh temporary folder; removed with the folder at exit.
std::string WriteTempFile(const std::string& name, const std::string& bytes);
