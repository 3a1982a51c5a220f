// Process set-up helpers of the program's entry point.
#pragma once

#include <string>
#include <vector>

// Gives the process a console of its own and points the standard streams at it.
void createConsole();

// The process's command-line arguments without the program name, as UTF-8.
// An argument that is not valid UTF-16 becomes an empty string.
std::vector<std::string> commandLineArgumentsUtf8();

// UTF-8 form of a null-terminated UTF-16 text; empty when there is no text or
// it cannot be converted.
std::string wideToUtf8(const wchar_t* text);
