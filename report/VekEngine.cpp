// The generation engine of the group page: band order and print lists, the
// printing of one band and of a band with everything attached to it, and the
// passes with their group breaks and page breaks.
#include "report/VekPage.h"

#include "report/VekBand.h"
#include "report/VekGroup.h"
#include "report/VekVar.h"

#if __has_include("report/VekRtf.h")
#include "report/VekRtf.h"
void TVekRtfFileFree::operator()(TVekRtfFile* Rtf) const { delete Rtf; }
#else
void TVekRtfFileFree::operator()(TVekRtfFile*) const {}
#endif

// Provisional: the engine lands next.
void TVekPage::OrderBands() {}
void TVekPage::UpdateVars(TVekLevel*) {}
void TVekPage::AddUpdateBand(TVekBand*) {}
void TVekPage::NewPage() {}
void TVekPage::PrintOverLays(bool) {}
bool TVekPage::InitReport() { return false; }
void TVekPage::StartReport() {}
void TVekPage::Process() { FPrinting = false; }
void TVekPage::EndReport() {}
void TVekPage::UnInitReport() {}
bool TVekPage::GetPrintOk() { return true; }
