#pragma once
// The command-line tool's --json output is built with the core's JSON helpers.
#include "common/json_output.h"
