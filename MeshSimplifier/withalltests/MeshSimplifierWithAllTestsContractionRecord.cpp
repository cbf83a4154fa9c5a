/*
 * The constructor only ties the record to its simplifier, and ClearLists empties the four change
 * logs but keeps the saved vertices for reuse by the next save. Only the destructor deletes those
 * vertices.
 */
#include "withalltests/MeshSimplifierWithAllTestsContractionRecord.h"

namespace MO {

MeshSimplifierWithAllTests::ContractionRecord::ContractionRecord(MeshSimplifierWithAllTests* owner)
    : simplifier(owner)
{
}

MeshSimplifierWithAllTests::ContractionRecord::~ContractionRecord()
{
    ClearLists();
    delete savedVertex0;
    savedVertex0 = nullptr;
    delete savedVertex1;
    savedVertex1 = nullptr;
}

void MeshSimplifierWithAllTests::ContractionRecord::ClearLists()
{
    collapsedTris.clear();
    cornerChanges.clear();
    savedNormals.clear();
    flatTris.clear();
}

}  // namespace MO
