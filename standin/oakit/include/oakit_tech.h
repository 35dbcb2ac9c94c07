#pragma once

// Stand-in for the OpenAccess kit: technologies, their layers and the layer
// constraints of the foundry rules. A library's tech.db is read through the
// native reader when its technology is first opened.

#include "oakit_dm.h"

class oaLayer;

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
