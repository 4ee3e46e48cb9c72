// The `ads` script command: how the simulated ad SDKs answer requests of one format.
#pragma once

#include <string>
#include <vector>

namespace tickle::sdk {
class AdSimSettings;
}

namespace tickle {

/// Applies `ads FORMAT SETTING [VALUE]` (the words after "ads"). Returns "" or the script error.
std::string ApplyAdsCommand(sdk::AdSimSettings& settings, const std::vector<std::string>& words);

}  // namespace tickle
