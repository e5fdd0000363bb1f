// What the tests share, each concern in a file of its own: launching the
// built programs (launch.h), their files (files.h), the model of what
// they write (model.h) and the machine's devices and namespaces
// (devices.h); and here, between the program's texts and the tests'
// strings.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "platform/util/text.h"
#include "tally/log.h"

#include "tests/common/devices.h"
#include "tests/common/files.h"
#include "tests/common/launch.h"
#include "tests/common/model.h"

// Between the program's texts and the tests' strings.
Text ToText(const std::string& s);
std::string Str(const Text& t);
std::string Str(Span s);
Span ToSpan(const std::string& s);
