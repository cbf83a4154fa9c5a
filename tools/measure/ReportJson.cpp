/*
 * Spells numbers, strings and the distance figures as JSON text. DistanceJson builds the nested
 * "distance" object from ReportJsonNumber and OneSidedJson, so the summary and the page print the
 * same format.
 */
#include "ReportJson.h"

#include <cmath>
#include <cstdio>

std::string ReportJsonNumber(double value)
{
    // JSON has no spelling for NaN or infinity.
    if (!std::isfinite(value))
        return "null";
    char buffer[32];
    // Nine significant digits give back any float exactly; doubles are rounded to them.
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

std::string ReportJsonText(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

namespace {

std::string OneSidedJson(const OneSidedDistance& d, double diagonal)
{
    // A zero or negative diagonal gives 0 instead of dividing by it.
    auto relative = [diagonal](double value) {
        return ReportJsonNumber(diagonal > 0.0 ? value / diagonal : 0.0);
    };
    return "{\"max\": " + ReportJsonNumber(d.max) + ", \"mean\": " + ReportJsonNumber(d.mean) +
           ", \"rms\": " + ReportJsonNumber(d.rms) + ", \"max_relative\": " + relative(d.max) +
           ", \"mean_relative\": " + relative(d.mean) + ", \"rms_relative\": " + relative(d.rms) +
           ", \"area_samples\": " + std::to_string(d.areaSamples) +
           ", \"vertex_samples\": " + std::to_string(d.vertexSamples) + "}";
}

}  // namespace

std::string DistanceJson(const MeasuredError& d, const std::string& indent)
{
    // indent applies to the closing brace; the fields sit two spaces deeper.
    const std::string inner = indent + "  ";
    std::string j = "{\n";
    j += inner + "\"hausdorff\": " + ReportJsonNumber(d.hausdorff) + ",\n";
    j += inner + "\"hausdorff_relative\": " +
         ReportJsonNumber(d.diagonal > 0.0 ? d.hausdorff / d.diagonal : 0.0) + ",\n";
    j += inner + "\"diagonal\": " + ReportJsonNumber(d.diagonal) + ",\n";
    j += inner + "\"input_to_output\": " + OneSidedJson(d.inputToOutput, d.diagonal) + ",\n";
    j += inner + "\"output_to_input\": " + OneSidedJson(d.outputToInput, d.diagonal) + ",\n";
    j += inner + "\"samples_per_direction\": " + std::to_string(d.samples) + ",\n";
    j += inner + "\"seed\": " + std::to_string(d.seed) + ",\n";
    j += inner + "\"seconds\": " + ReportJsonNumber(d.seconds) + "\n";
    return j + indent + "}";
}
