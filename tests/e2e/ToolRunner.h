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

// The same for any program: argv[0] names it, found on PATH when it has no slash.
ToolResult RunProgram(const std::vector<std::string>& argv);

// A file with these bytes in a fresh temporary folder; removed with the folder at exit.
std::string WriteTempFile(const std::string& name, const std::string& bytes);
