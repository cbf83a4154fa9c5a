#pragma once
// Gathers attributes by value into a mesh's table as faces come in from several sources (the
// facets of a host surface, the blocks of a stitched mesh): equal attributes share one entry.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Polykern/G3ExData.h"

class MaterialTable {
public:
    // materials: the table to fill (not owned; must outlive this).
    explicit MaterialTable(std::vector<G3ExData>& materials) : materials_(materials) {}

    // The index of data in the table, appended when it is not there yet.
    int IndexOf(const G3ExData& data)
    {
        auto [it, added] = index_.try_emplace(Key(data.materialId, data.rgba, data.name),
                                              static_cast<int>(materials_.size()));
        if (added)
            materials_.push_back(data);
        return it->second;
    }

private:
    using Key = std::tuple<int, std::uint32_t, std::string>;
    std::vector<G3ExData>& materials_;
    std::map<Key, int> index_;
};
