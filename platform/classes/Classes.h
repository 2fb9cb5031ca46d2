// The component model in one include: class references and registry,
// persistent objects, components, published-property information, events,
// collections, and the form-file reader and writer.
#pragma once

#include "platform/classes/ClassDef.h"
#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Method.h"
#include "platform/classes/Object.h"
#include "platform/classes/Persistent.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Sets.h"
#include "platform/classes/TypeInfo.h"
#include "platform/classes/Writer.h"
