#pragma once
// The geometry library's whole public interface.

#include "Polykern/CHECK_LEVEL.h"
#include "Polykern/G3CheckReport.h"
#include "Polykern/G3Edge.h"
#include "Polykern/G3ExData.h"
#include "Polykern/G3Facet.h"
#include "Polykern/G3Normal.h"
#include "Polykern/G3Obj.h"
#include "Polykern/G3Point.h"
#include "Polykern/G3Shell.h"
#include "Polykern/G3ShellExDataProvider.h"
#include "Polykern/G3Surface.h"
#include "Polykern/G3TexCoo.h"
#include "Polykern/G3Vertex.h"
#include "Polykern/GObj.h"
#include "ovHeap/GArrayCollection.h"
