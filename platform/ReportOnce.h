// Faults met again and again (every frame, every text, every open of the same file) are said once. The
// keys already said live here, in one place that the platform's reset clears, so that a test looking for
// such a trace sees it whatever ran before it.
#pragma once

#include <string>

namespace platform {

/// True the first time key of kind is given since the start or the last forgetReports(); safe from any
/// thread.
bool firstReport(const std::string& kind, const std::string& key);

/// Forgets every report given, as at the start.
void forgetReports();
/// Forgets the reports of kind given, so that each is said again when met again.
void forgetReports(const std::string& kind);

} // namespace platform
