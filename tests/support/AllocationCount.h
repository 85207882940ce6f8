// How often the current thread called operator new: a test counts before and after the code it
// watches. Linking this in replaces the global operator new of the test executable with a counting one.
#pragma once

namespace test {

/// Allocations made through operator new on this thread since it started.
long allocationsOnThisThread();

} // namespace test
