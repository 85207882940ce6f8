// Whether Console::enable takes over the program's trace output.
#pragma once

namespace quarrow {

/// Console::enable installs its trace capture only for Yes.
enum class TraceCapture {
    No,  ///< traces keep going to standard output
    Yes, ///< traces go to the console's log (and, in its form, to standard output)
};

} // namespace quarrow
