// The text console, at the path every program built on the toolbox includes: the
// console itself lives in platform/console/.
#pragma once

#include "platform/console/console.h"
