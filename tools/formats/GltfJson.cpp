/*
 * Reads members of glTF JSON objects: GltfHas tests for a key, and GltfCount reads an unsigned
 * count, keeping the fallback when the key is absent.
 */
#include "GltfJson.h"

bool GltfHas(const nlohmann::json& object, const char* key)
{
    return object.is_object() && object.find(key) != object.end();
}

bool GltfCount(const nlohmann::json& object, const char* key, std::uint64_t& value,
               std::uint64_t fallback)
{
    value = fallback;
    if (!GltfHas(object, key))
        return true;
    const nlohmann::json& item = object.at(key);
    if (!item.is_number_unsigned())
        return false;
    value = item.get<std::uint64_t>();
    return true;
}
