// The tests' in-memory console, at the path it had before the console moved into
// platform/console/: programs built on the toolbox include it in their tests.
#pragma once

#include "platform/console/virtual/console.h"
