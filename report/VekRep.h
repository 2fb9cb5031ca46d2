// The report components in one include: report, page, bands, groups, labels,
// levels and variables, data sources, page setup and the rich-text writer.
#pragma once

#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekDSource.h"
#include "report/VekData.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekRichLabel.h"
#include "report/VekRtf.h"
#include "report/VekTypes.h"
#include "report/VekVar.h"
