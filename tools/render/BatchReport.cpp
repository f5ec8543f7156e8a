/*
 * Turns a batch's rows into report text, either CSV or a JSON array, with one record per row in
 * the order given. Both forms use the same status names and the same columns. A negative duration
 * means unknown and shows as an empty CSV field or a JSON null, so a missing length never reads as
 * a number.
 */
#include "tools/render/BatchReport.h"

#include <cmath>

namespace
{
    using Status = OfflineRenderer::Outcome::Status;

    // Seconds to the sample at any common rate; empty where unknown.
    juce::String seconds (double value) { return value < 0.0 ? juce::String() : juce::String (value, 6); }

    juce::String csvField (const juce::String& text)
    {
        // A field is quoted only when it holds a comma, a quote or a line break. Inner quotes are
        // doubled, so a,"b becomes "a,""b".
        if (! text.containsAnyOf (",\"\r\n"))
            return text;
        return "\"" + text.replace ("\"", "\"\"") + "\"";
    }
} // namespace

const char* BatchReport::statusName (Status status) noexcept
{
    switch (status)
    {
        case Status::rendered: return "rendered";
        case Status::skipped:  return "skipped";
        case Status::failed:   return "failed";
    }
    // Reached only by a value outside the three named statuses, which is then reported as a
    // failure.
    return "failed";
}

juce::String BatchReport::asCsv (const std::vector<Row>& rows)
{
    juce::String text ("input,output,status,reason,input_seconds,output_seconds,voice_offset_seconds,cpu_seconds\r\n");
    for (const auto& row : rows)
    {
        const auto& o = row.outcome;
        text << csvField (row.input) << ',' << csvField (row.output) << ',' << statusName (o.status) << ',' << csvField (o.reason) << ','
             << seconds (o.inputSeconds) << ',' << seconds (o.outputSeconds) << ',' << seconds (o.voiceOffsetSeconds) << ','
             << juce::String (o.cpuSeconds, 3) << "\r\n";
    }
    return text;
}

juce::String BatchReport::asJson (const std::vector<Row>& rows)
{
    juce::Array<juce::var> list;
    for (const auto& row : rows)
    {
        const auto& o = row.outcome;
        auto* object = new juce::DynamicObject();
        // Rounds to the microsecond, matching the CSV's six decimals, so both reports give the
        // same figure. A negative value, meaning unknown, becomes null.
        const auto number = [] (double value) { return value < 0.0 ? juce::var() : juce::var (std::round (value * 1e6) / 1e6); };
        object->setProperty ("input", row.input);
        object->setProperty ("output", row.output);
        object->setProperty ("status", statusName (o.status));
        object->setProperty ("reason", o.reason);
        object->setProperty ("input_seconds", number (o.inputSeconds));
        object->setProperty ("output_seconds", number (o.outputSeconds));
        object->setProperty ("voice_offset_seconds", number (o.voiceOffsetSeconds));
        object->setProperty ("cpu_seconds", std::round (o.cpuSeconds * 1000.0) / 1000.0);
        list.add (juce::var (object));
    }
    return juce::JSON::toString (juce::var (list)) + "\n";
}

juce::String BatchReport::format (const std::vector<Row>& rows, const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (".json") ? asJson (rows) : asCsv (rows);
}
