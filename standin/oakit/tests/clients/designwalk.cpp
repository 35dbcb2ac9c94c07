// A kit program of the kind kit users write: opens the libraries of the
// lib.defs it finds, opens one design and prints its block box, nets,
// terminals, instances and connections, one line each, names in CDBA form.
//
//   oakit_designwalk <library> <cell> <view>
//
// block <left> <bottom> <right> <top>
// net <name> <type> <bits> <signal type>
// busNetDef <name> <min index> <max index> <bus nets> <bus net bits>
// term <name> <type> <term type>
// busTermDef <name> <min index> <max index> <bus terms> <bus term bits>
// inst <name> <lib>/<cell>/<view> <origin x> <origin y> <orientation> <left> <bottom> <right> <top>
// instTerms <count>
#include "oakit.h"

#include <cstdio>

using namespace oa;

namespace {

void printBox(const char* what, const oaBox& box)
{
    std::printf("%s %d %d %d %d", what, box.left(), box.bottom(), box.right(), box.top());
}

void printNets(oaBlock* block, const oaNameSpace& ns)
{
    oaIter<oaNet> nets(block->getNets(oacNetIterNotImplicit));
    while (oaNet* net = nets.getNext()) {
        oaString name;
        net->getName(ns, name);
        std::printf("net %s %s %u %s\n", (const char*)name, (const char*)net->getType().getName(), net->getNumBits(),
                    (const char*)net->getSigType().getName());
    }
}

void printBusNetDefs(oaBlock* block, const oaNameSpace& ns)
{
    oaIter<oaBusNetDef> defs(block->getBusNetDefs());
    while (oaBusNetDef* def = defs.getNext()) {
        oaString name;
        def->getName(ns, name);
        std::printf("busNetDef %s %u %u %u %u\n", (const char*)name, def->getMinIndex(), def->getMaxIndex(),
                    def->getBusNets().getCount(), def->getBusNetBits().getCount());
    }
}

void printBusTermDefs(oaBlock* block, const oaNameSpace& ns)
{
    oaIter<oaBusTermDef> defs(block->getBusTermDefs());
    while (oaBusTermDef* def = defs.getNext()) {
        oaString name;
        def->getName(ns, name);
        std::printf("busTermDef %s %u %u %u %u\n", (const char*)name, def->getMinIndex(), def->getMaxIndex(),
                    def->getBusTerms().getCount(), def->getBusTermBits().getCount());
    }
}

void printTerms(oaBlock* block, const oaNameSpace& ns)
{
    oaIter<oaTerm> terms(block->getTerms(oacTermIterNotImplicit));
    while (oaTerm* term = terms.getNext()) {
        oaString name;
        term->getName(ns, name);
        std::printf("term %s %s %s\n", (const char*)name, (const char*)term->getType().getName(),
                    (const char*)term->getTermType().getName());
    }
}

// Instances with their masters, placement and box; the number of instance
// terminals over all of them.
void printInsts(oaBlock* block, const oaNameSpace& ns)
{
    oaUInt4 instTerms = 0;
    oaIter<oaInst> insts(block->getInsts());
    while (oaInst* inst = insts.getNext()) {
        oaString name, lib, cell, view;
        inst->getName(ns, name);
        inst->getLibName(ns, lib);
        inst->getCellName(ns, cell);
        inst->getViewName(ns, view);
        oaPoint origin;
        inst->getOrigin(origin);
        oaBox box;
        inst->getBBox(box);
        std::printf("inst %s %s/%s/%s %d %d %s ", (const char*)name, (const char*)lib, (const char*)cell, (const char*)view,
                    origin.x(), origin.y(), (const char*)inst->getOrient().getName());
        printBox("", box);
        std::printf("\n");
        instTerms += inst->getInstTerms(oacInstTermIterNotImplicit).getCount();
    }
    std::printf("instTerms %u\n", instTerms);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <library> <cell> <view>\n", argv[0]);
        return 2;
    }
    try {
        oaDesignInit(oacAPIMajorRevNumber, oacAPIMinorRevNumber, oacDataModelRevNumber);
        oaLibDefList::openLibs();
        const oaNativeNS native;
        const oaCdbaNS cdba;
        const oaScalarName libName(native, argv[1]);
        oaLib* lib = oaLib::find(libName);
        if (!lib || !lib->isValid()) {
            std::fprintf(stderr, "%s: no such library\n", argv[1]);
            return 1;
        }
        oaDesign* design = oaDesign::open(libName, oaScalarName(native, argv[2]), oaScalarName(native, argv[3]), 'r');
        oaBlock* block = design->getTopBlock();
        if (!block) {
            std::fprintf(stderr, "%s/%s: no top block\n", argv[2], argv[3]);
            return 1;
        }
        oaBox box;
        block->getBBox(box);
        printBox("block", box);
        std::printf("\n");
        printNets(block, cdba);
        printBusNetDefs(block, cdba);
        printTerms(block, cdba);
        printBusTermDefs(block, cdba);
        printInsts(block, cdba);
        design->close();
    } catch (const oaCompatibilityError& e) {
        std::fprintf(stderr, "incompatible data: %s\n", (const char*)e.getMsg());
        return 1;
    } catch (const oaException& e) {
        std::fprintf(stderr, "%s\n", (const char*)e.getMsg());
        return 1;
    }
    return 0;
}
