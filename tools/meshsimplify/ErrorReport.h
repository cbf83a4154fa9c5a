#pragma once
// --error and --html for one job: measures the written result against the input (see
// SurfaceDistance.h), writes the job's page, and formats the figures for the summary, the
// batch line and the JSON document.

#include <cstdio>
#include <string>

#include "JobResult.h"
#include "JobSettings.h"
#include "PolygonMesh.h"
#include "SurfaceDistance.h"

// Measures output (the result as written) against input (the compact copy of the triangulated
// input; null when the run was interrupted) into result.distance and writes settings.page when
// set. An interrupted run or a result without triangles is noted, not measured; a failed
// measurement or page fails the job (result.ok false, error set).
void MeasureAndReport(JobResult& result, const CompactMesh* input, const PolygonMesh& output,
                      const JobSettings& settings);

// The border mode's name for a QSLIM type (1 free, 2 keep, 4 lock).
std::string BorderName(int qslimType);

// The summary's lines about the error and the page (nothing when neither was asked for).
void PrintErrorSummary(std::FILE* out, const JobResult& result);

// The batch line's tail: "  Hausdorff 0.0123 (0.012 %)", or empty.
std::string ErrorBatchText(const JobResult& result);

// JSON fields for a job's object, each line starting with indent + two spaces and ending with
// ",\n": "distance" (an object) when measured, "distance_note", "page" and "page_seconds".
std::string ErrorJsonFields(const JobResult& result, const std::string& indent);
