// Label alignment: the selected labels of a page lined up on the first one
// selected (left edges, centres or right edges), or the whole selection
// centred on the printable width of the page. Labels move only sideways.
#pragma once

class TVekPage;

// Mode 0 left edges, 1 horizontal centres, 2 right edges, 3 the selection
// centred on the page width. Only selected labels on a band of Page move;
// the designer of the page's form is told that the form changed.
void KivAlignLabel(TVekPage* Page, int Mode);
