#pragma once

#include "quorval_engine.h"

// Attaches the ten native plugins to the engine, always in the same order.
void registerPlugins(QvEngineRef engine);
