/*
 * Registers the link class under its streamed-style name with TDataLink as its parent.
 */
#include "platform/db/MasterDataLink.h"

#include "platform/classes/ClassDef.h"

TClass TMasterDataLink::StaticClass() { return DefineClass<TMasterDataLink, TDataLink>(u"TMasterDataLink"); }
