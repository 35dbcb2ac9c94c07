#pragma once

// Test control of the OpenAccess kit stand-in: not part of the kit. Tests and
// kvhost use it to seed what the kit holds, to make a kit call fail and to
// see which kit calls were made.

#include "oakit.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace oa {

namespace oakit {

// Forgets every list, library, design, technology and DM data, the armed
// failures, the call log and the observer's messages. The design database
// stays started (once per process, as in the kit).
void reset();

// Kit calls are named as in the call log, e.g. "oaLib::find".
enum class Failure { KitException, LangException };
// The next call of that name throws oaException (or oaLang::oaLangException)
// with the message. The environment variable OAKIT_FAIL_NEXT arms the same
// at the first kit call: "call=message", several separated by ";".
void failNext(const std::string& call, const std::string& message, Failure kind = Failure::KitException);

// One line per kit call, in order: the call's name, then its arguments
// separated by blanks.
std::vector<std::string> callLog();
void clearCallLog();
int callCount(const std::string& call);

// A design in memory, in a library the kit has open; its cell view is listed
// with the library's own from then on. It has a top block and is not open.
oaDesign* seedDesign(const std::string& lib, const std::string& cell, const std::string& view,
                     const std::string& viewType = "maskLayout");
// Makes the design a pcell super-master of that evaluator with these defaults.
void makePcell(oaDesign* design, const std::string& evaluator, const oaParamArray& defaults);
oaScalarInst* addInstance(oaDesign* design, const std::string& name, const std::string& masterLib,
                          const std::string& masterCell, const std::string& masterView, oaPoint origin = {},
                          oaOrient orient = oacR0);
// A display of a property, instance property or attribute, or a text
// override (the type says which), showing that text.
oaTextDisplay* addTextDisplay(oaBlock* block, oaTypeEnum type, const std::string& text, unsigned layer,
                              unsigned purpose, const oaTextAttributes& attrs);
// Designs open now, in the order they were first opened.
std::vector<oaDesign*> openDesigns();

// What oaPcellLink finds: an evaluator fills the variant of a super-master
// for the given parameters. An oaException it throws is an evaluation error,
// which the pcell observer reports while enabled.
using PcellEvaluator = std::function<void(const oaDesign& superMaster, const oaParamArray& params, oaDesign& variant)>;
void registerPcellEvaluator(const std::string& name, PcellEvaluator evaluator);
void unregisterPcellEvaluator(const std::string& name);
// What the pcell observer reported, one message each.
std::vector<std::string> observerMessages();

// Technologies: a layer that is not physical, and a foundry rule of a layer.
oaLayer* addDerivedLayer(oaTech* tech, const std::string& name, unsigned number);
void setLayerConstraint(oaTech* tech, unsigned layerNumber, oaLayerConstraintTypeEnum type, int value);
// The units of designs of a view type ("maskLayout", ...).
void setViewUnits(oaTech* tech, const std::string& viewType, unsigned dbuPerUU, oaUserUnitsTypeEnum userUnits);

// What the kit tells about itself.
struct Package {
    std::string name, version, buildDate;
    unsigned first = 0, second = 0, third = 0;
};
void setPackages(const std::vector<Package>& packages);

// The kit's directories; an absent one is reported as null.
struct Directories {
    std::optional<std::string> install, bin, lib, data, plugIn, plugInSearchPath;
    bool plugInManager = true;
};
Directories directories();
void setDirectories(const Directories& directories);

} // namespace oakit

} // namespace oa
