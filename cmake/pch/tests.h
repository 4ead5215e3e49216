// The test programs' precompiled headers.
#include "cmake/pch/module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/test_databases.h"
