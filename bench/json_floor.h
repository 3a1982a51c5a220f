#pragma once
// The floor of the list benches: simdjson's parse of the same bytes into its
// DOM (a parser kept from run to run, the bytes copied into its padded
// buffer as the application's reading copies them), the physical limit of
// reading the reply on this machine.

#include "median.h"

#include <simdjson.h>

#include <cstdlib>
#include <string>

inline double simdjsonParseMs(const std::string& text, int runs)
{
    simdjson::dom::parser parser;
    return medianMs(
        [&] {
            simdjson::dom::element root;
            if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS)
                std::abort();
        },
        runs);
}
