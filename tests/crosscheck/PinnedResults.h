#pragma once
// Pinned results: one fingerprint per simplified case, kept in a text file in the repository, so
// that any change of the simplifier's output shows up as a failing test and has to be explained
// in the commit that re-pins it.
//
// File format, one case per line ('#' starts a comment line):
//   <mesh> <mode> <16 hex digits: FNV-1a 64 of the case's canonical bytes>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace crosscheck {

// FNV-1a, 64 bits: small, portable, and plenty to notice a change.
std::uint64_t Fingerprint(const unsigned char* bytes, std::size_t count);

class PinnedResults {
public:
    using Key = std::pair<std::string, int>;  // mesh name, mode

    void Add(const std::string& mesh, int mode, std::uint64_t fingerprint);

    // Reads a pin file; false (with a message in error) when it cannot be read or parsed.
    bool Load(const std::string& path, std::string& error);
    bool Save(const std::string& path) const;

    // Every difference between these results and the pinned ones, as readable lines: cases whose
    // fingerprint changed, cases missing on either side. Empty when they agree.
    std::vector<std::string> Compare(const PinnedResults& pinned) const;

private:
    std::map<Key, std::uint64_t> fingerprints_;
    std::vector<Key> order_;  // as added, so a saved file follows the run's order
};

}  // namespace crosscheck
