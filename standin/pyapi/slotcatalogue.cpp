// Fills the recording table: the run hooks here, then each class's slots from
// its own file in catalogue/.
#include "catalogue/catalogue.h"

namespace pyapi {

// Runs once, from the constructor. Each install sets a slot's function and its info together, so a
// class left out here keeps its slots null and uncatalogued. The order of the calls does not
// matter while indices are distinct; an index installed twice silently keeps the later signature.
void RecordingTable::installCatalogue()
{
    // Run hooks.
    install<0, void(void*, void*, void*)>();
    // Takes no arguments, so a call is logged with an empty list and described as "slot 1 ()".
    install<1, void()>();
    install<2, void(QString)>();
    install<3, void()>();

    installpoint(*this);
    installstrans(*this);
    installintList(*this);
    installdoubleList(*this);
    installstringList(*this);
    installpointArray(*this);
    installlayer(*this);
    installlayers(*this);
    installlayerTranslator(*this);
    installproject(*this);
    installsetup(*this);
    installcellList(*this);
    installelementList(*this);
    installelement(*this);
    installcell(*this);
    installdrawingField(*this);
    installlayout(*this);
    installbooleanHandler(*this);
    installdrc(*this);
    installbackgroundModule(*this);
    installbarcodeModule(*this);
    installextractionModule(*this);
    // Fills 1672 to 1700, yet runs before installtextEdit, which fills 1645 to 1671: the list does
    // not follow the indices.
    installview3dModule(*this);
    installnetListModule(*this);
    installprocess(*this);
    installnetListDevice(*this);
    installnetList(*this);
    installsElementList(*this);
    installsElement(*this);
    installcomponent(*this);
    installcomponents(*this);
    installsymbol(*this);
    installplotData(*this);
    installsheetList(*this);
    installsheet(*this);
    installschematicDisplay(*this);
    installschematic(*this);
    installconsole(*this);
    installtextDisplay(*this);
    installtextEdit(*this);
    installelementList3d(*this);
    installelement3d(*this);
    installcellList3d(*this);
    installcell3d(*this);
    installdrawingField3d(*this);
    installlayout3d(*this);
    installmacro(*this);
    installngspice(*this);
    installpythonEnv(*this);
}

} // namespace pyapi
