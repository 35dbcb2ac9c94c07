#pragma once

// Stand-in for the OpenAccess kit: technologies, their layers, the layer
// constraints of the foundry rules, units and via definitions. A library's
// tech.db is read through the native reader when its technology is first
// opened; a library may use another library's technology (attach).

#include "oakit_dm.h"

namespace oa {

class oaLayer;
class oaViaDef;

enum oaUserUnitsTypeEnum : int { oacMicron = 0, oacMillimeter, oacCentimeter, oacMeter, oacMil, oacInch, oacNanometer };

class oaUserUnitsType {
public:
    oaUserUnitsType(oaUserUnitsTypeEnum value = oacMicron) : m_value(value) {}
    operator oaUserUnitsTypeEnum() const { return m_value; }

private:
    oaUserUnitsTypeEnum m_value;
};

class oaTech : public oaObject {
public:
    // Whether the library has a technology (in memory or as tech.db); the
    // flag is accepted and changes nothing here.
    static bool exists(const oaLib* lib, bool local = false);
    // Mode 'r', 'a' or 'w'; null when the library has no technology. Throws
    // for a tech.db the reader cannot read.
    static oaTech* open(const oaLib* lib, char mode);
    // An empty technology for a library that has none; throws otherwise.
    static oaTech* create(const oaLib* lib);

    void reopen(char mode);
    char getMode() const;
    void getLibName(oaScalarName& out) const;
    oaLib* getLib() const;
    // Every layer, physical or derived, in the technology's order.
    oaCollection<oaLayer> getLayers() const;
    oaCollection<oaViaDef> getViaDefs() const;
    // Units of designs of a view type: database units per user unit (1000
    // unless the technology says) and the user unit (micron unless it says).
    unsigned getDBUPerUU(const oaViewType* viewType) const;
    oaUserUnitsType getUserUnits(const oaViewType* viewType) const;
    // Makes the library use the technology of another library (which other
    // libraries may use too); the library's own technology is no longer used.
    static void attach(const oaLib* lib, const oaScalarName& techLibName);
    // The library whose technology the library uses through attach(), or an
    // empty name.
    static void getAttachment(const oaLib* lib, oaScalarName& techLibName);
    void save();
    void close();

    struct Impl;
    Impl& impl() const { return *m_impl; }
    explicit oaTech(std::unique_ptr<Impl> impl);
    ~oaTech() override;

private:
    std::unique_ptr<Impl> m_impl;
};

class oaLayer : public oaObject {
public:
    unsigned getNumber() const { return m_number; }
    void getName(oaString& out) const { out = m_name; }
    oaTech* getTech() const { return m_tech; }

    oaLayer(oaTech* tech, const oaString& name, unsigned number);

protected:
    oaLayer(oaTypeEnum type, oaTech* tech, const oaString& name, unsigned number);

private:
    oaTech* m_tech;
    oaString m_name;
    unsigned m_number;
};

enum oaMaterialEnum : int {
    oacOtherMaterial = 0,
    oacNWellMaterial,
    oacPWellMaterial,
    oacNDiffMaterial,
    oacPDiffMaterial,
    oacNImplantMaterial,
    oacPImplantMaterial,
    oacPolyMaterial,
    oacCutMaterial,
    oacMetalMaterial,
    oacContactlessMetalMaterial,
    oacDiffusionMaterial,
    oacRecognitionMaterial
};

class oaMaterial {
public:
    oaMaterial(oaMaterialEnum value = oacOtherMaterial) : m_value(value) {}
    operator oaMaterialEnum() const { return m_value; }
    oaString getName() const;

private:
    oaMaterialEnum m_value;
};

enum oaPrefRoutingDirEnum : int {
    oacNotApplicablePrefRoutingDir = 0,
    oacNonePrefRoutingDir,
    oacHorzPrefRoutingDir,
    oacVertPrefRoutingDir,
    oacLeftDiagPrefRoutingDir,
    oacRightDiagPrefRoutingDir
};

class oaPrefRoutingDir {
public:
    oaPrefRoutingDir(oaPrefRoutingDirEnum value = oacNotApplicablePrefRoutingDir) : m_value(value) {}
    operator oaPrefRoutingDirEnum() const { return m_value; }
    oaString getName() const;

private:
    oaPrefRoutingDirEnum m_value;
};

class oaPhysicalLayer : public oaLayer {
public:
    static oaPhysicalLayer* find(const oaTech* tech, unsigned number);
    static oaPhysicalLayer* create(oaTech* tech, const oaString& name, unsigned number,
                                   oaMaterial material = oacOtherMaterial, unsigned maskNumber = 0);

    unsigned getMaskNumber() const { return m_mask; }
    oaMaterial getMaterial() const { return m_material; }
    oaPrefRoutingDir getPrefRoutingDir() const { return m_direction; }
    void setPrefRoutingDir(oaPrefRoutingDir direction) { m_direction = direction; }

    oaPhysicalLayer(oaTech* tech, const oaString& name, unsigned number, oaMaterial material, unsigned maskNumber);

private:
    unsigned m_mask;
    oaMaterial m_material;
    oaPrefRoutingDir m_direction;
};

// ---------------------------------------------------------------------------
// Constraints

enum oaConstraintGroupTypeEnum : int { oacFoundryConstraintGroupType = 3 };
enum oaLayerConstraintTypeEnum : int { oacMinSpacing = 8, oacMinWidth = 19 };

class oaValue {
public:
    virtual ~oaValue() = default;
};

class oaIntValue : public oaValue {
public:
    explicit oaIntValue(int value) : m_value(value) {}
    int get() const { return m_value; }

private:
    int m_value;
};

class oaConstraintGroupDef {
public:
    static const oaConstraintGroupDef* get(oaConstraintGroupTypeEnum type);
    oaConstraintGroupTypeEnum getGroupType() const { return m_type; }

    explicit oaConstraintGroupDef(oaConstraintGroupTypeEnum type) : m_type(type) {}

private:
    oaConstraintGroupTypeEnum m_type;
};

class oaLayerConstraintDef {
public:
    static const oaLayerConstraintDef* get(oaLayerConstraintTypeEnum type);
    oaLayerConstraintTypeEnum getConstraintType() const { return m_type; }

    explicit oaLayerConstraintDef(oaLayerConstraintTypeEnum type) : m_type(type) {}

private:
    oaLayerConstraintTypeEnum m_type;
};

class oaConstraint {
public:
    virtual ~oaConstraint() = default;
    oaValue* getValue() const { return m_value.get(); }

protected:
    explicit oaConstraint(std::unique_ptr<oaValue> value) : m_value(std::move(value)) {}

private:
    std::unique_ptr<oaValue> m_value;
};

class oaConstraintGroup;

class oaLayerConstraint : public oaConstraint {
public:
    static oaLayerConstraint* find(const oaConstraintGroup* group, unsigned layerNumber,
                                   const oaLayerConstraintDef* def, int hardness = 0);

    oaLayerConstraint(unsigned layerNumber, const oaLayerConstraintDef* def, std::unique_ptr<oaValue> value);
    unsigned getLayerNumber() const { return m_layer; }
    const oaLayerConstraintDef* getDef() const { return m_def; }

private:
    unsigned m_layer;
    const oaLayerConstraintDef* m_def;
};

class oaConstraintGroup {
public:
    static oaConstraintGroup* find(const oaConstraintGroupDef* def, const oaTech* tech);
    const oaConstraintGroupDef* getDef() const { return m_def; }

    struct Impl;
    Impl& impl() const { return *m_impl; }
    explicit oaConstraintGroup(const oaConstraintGroupDef* def);
    ~oaConstraintGroup();

private:
    const oaConstraintGroupDef* m_def;
    std::unique_ptr<Impl> m_impl;
};

// ---------------------------------------------------------------------------
// Via definitions

// The parameters of a standard via.
class oaViaParam {
public:
    int getCutWidth() const { return m_cutWidth; }
    int getCutHeight() const { return m_cutHeight; }
    unsigned getCutLayer() const { return m_cutLayer; }
    unsigned getCutColumns() const { return m_cutColumns; }
    unsigned getCutRows() const { return m_cutRows; }
    oaVector getCutSpacing() const { return m_cutSpacing; }
    oaVector getLayer1Enc() const { return m_layer1Enc; }
    oaVector getLayer2Enc() const { return m_layer2Enc; }
    oaVector getImplant1Enc() const { return m_implant1Enc; }
    oaVector getImplant2Enc() const { return m_implant2Enc; }
    oaVector getLayer1Offset() const { return m_layer1Offset; }
    oaVector getLayer2Offset() const { return m_layer2Offset; }
    oaVector getOriginOffset() const { return m_originOffset; }

    void setCutWidth(int value) { m_cutWidth = value; }
    void setCutHeight(int value) { m_cutHeight = value; }
    void setCutLayer(unsigned value) { m_cutLayer = value; }
    void setCutColumns(unsigned value) { m_cutColumns = value; }
    void setCutRows(unsigned value) { m_cutRows = value; }
    void setCutSpacing(const oaVector& value) { m_cutSpacing = value; }
    void setLayer1Enc(const oaVector& value) { m_layer1Enc = value; }
    void setLayer2Enc(const oaVector& value) { m_layer2Enc = value; }
    void setImplant1Enc(const oaVector& value) { m_implant1Enc = value; }
    void setImplant2Enc(const oaVector& value) { m_implant2Enc = value; }
    void setLayer1Offset(const oaVector& value) { m_layer1Offset = value; }
    void setLayer2Offset(const oaVector& value) { m_layer2Offset = value; }
    void setOriginOffset(const oaVector& value) { m_originOffset = value; }

private:
    int m_cutWidth = 0, m_cutHeight = 0;
    unsigned m_cutLayer = 0, m_cutColumns = 1, m_cutRows = 1;
    oaVector m_cutSpacing, m_layer1Enc, m_layer2Enc, m_implant1Enc, m_implant2Enc, m_layer1Offset, m_layer2Offset,
        m_originOffset;
};

class oaViaDef : public oaObject {
public:
    static oaViaDef* find(const oaTech* tech, const oaString& name);
    void getName(oaString& out) const { out = m_name; }
    oaTech* getTech() const { return m_tech; }
    unsigned getLayer1Num() const { return m_layer1; }
    unsigned getLayer2Num() const { return m_layer2; }

protected:
    oaViaDef(oaTypeEnum type, oaTech* tech, const oaString& name, unsigned layer1, unsigned layer2);

private:
    oaTech* m_tech;
    oaString m_name;
    unsigned m_layer1, m_layer2;
};

// A via drawn from parameters: cuts between two layers, with enclosures.
class oaStdViaDef : public oaViaDef {
public:
    // Throws in a technology open for reading and for a name it has.
    static oaStdViaDef* create(oaTech* tech, const oaString& name, const oaPhysicalLayer* layer1,
                               const oaPhysicalLayer* layer2, const oaViaParam& params,
                               const oaPhysicalLayer* implant1 = nullptr, const oaPhysicalLayer* implant2 = nullptr);
    void getParams(oaViaParam& out) const { out = m_params; }
    unsigned getImplant1Num() const { return m_implant1; }
    unsigned getImplant2Num() const { return m_implant2; }

    oaStdViaDef(oaTech* tech, const oaString& name, unsigned layer1, unsigned layer2, const oaViaParam& params,
                unsigned implant1, unsigned implant2);

private:
    oaViaParam m_params;
    unsigned m_implant1, m_implant2;
};

// A via whose figures are those of a library cell view.
class oaCustomViaDef : public oaViaDef {
public:
    static oaCustomViaDef* create(oaTech* tech, const oaString& name, const oaScalarName& lib, const oaScalarName& cell,
                                  const oaScalarName& view, const oaPhysicalLayer* layer1, const oaPhysicalLayer* layer2);
    void getLibName(oaScalarName& out) const { out = m_lib; }
    void getCellName(oaScalarName& out) const { out = m_cell; }
    void getViewName(oaScalarName& out) const { out = m_view; }

    oaCustomViaDef(oaTech* tech, const oaString& name, const oaScalarName& lib, const oaScalarName& cell,
                   const oaScalarName& view, unsigned layer1, unsigned layer2);

private:
    oaScalarName m_lib, m_cell, m_view;
};

} // namespace oa
