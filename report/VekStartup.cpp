/*
 * Runs the output library's start-up, clears the three hooks and the currency switch, then
 * registers the report classes, with a static flag guarding the whole sequence.
 */
#include "report/VekStartup.h"

#include "output/KivStartup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekPage.h"
#include "report/VekPrompt.h"
#include "report/VekReport.h"
#include "report/VekRichLabel.h"
#include "report/VekVar.h"

void VekReportStartup()
{
    static bool started = false;
    if (started)
        return;
    // Set before the work begins, so a nested call made while it runs returns at once.
    started = true;
    KivOutputStartup();
    CustomPreview = nullptr;
    CustomPrompt = nullptr;
    CustomStatus = nullptr;
    vekvarFmtBCDUseCurrency = false;
    RegisterClass(TVekReport::StaticClass());
    RegisterVekPageClasses();
    RegisterVekBandClasses();
    RegisterVekLabelClasses();
    RegisterVekShapeClasses();
    RegisterVekPictureClasses();
    RegisterVekRichLabelClasses();
    RegisterVekVarClasses();
    RegisterVekPromptClasses();
}
