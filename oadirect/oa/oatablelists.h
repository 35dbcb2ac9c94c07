#pragma once

#include "oatablerecords.h"
#include "oatechrecords.h"

#include <QList>
#include <QMap>
#include <QStringList>

namespace oa {

// The object tables a decode reads: all, or all but the nets and instance
// terminals, which a layout read does not read and which take a fourth of
// the decode of an extracted view.
enum class TablePart { All, AllButConnectivity };

// Every list the table decoder produces; the database takes the whole set over.
struct TableLists {
    // The texts the records below hold as RecordText.
    RecordTexts texts;
    const QString& text(RecordText at) const { return texts.text(at); }

    QList<PropRecord> props;
    // Live property rows that `props` does not give (no name, owned by such a
    // row, or a value that does not decode), plus one per property table that
    // does not open: what a rewrite from `props` would lose.
    quint32 unlistedPropRows = 0;
    QList<ParamRecord> params;
    QList<ModuleRecord> modules;
    QList<BlockRecord> blocks;
    QList<OccurrenceRecord> occurrences;
    QList<NetRecord> nets;
    QList<TermRecord> terms;
    QList<InstTermRecord> instTerms;
    QList<PinRecord> pins;
    QList<GroupRecord> groups;
    QList<GroupMemRecord> groupMems;
    QList<GroupDefRecord> groupDefs;
    QList<ConnectDefRecord> connectDefs;
    QList<BoundaryRecord> boundaries;
    QList<VectorInstDefRecord> vectorInstDefs;
    QList<GlobalMemRecord> globalMems;
    QList<BlockageRecord> blockages;
    QList<GuideRecord> guides;
    QList<FeatureRecord> features;
    QList<FeaturePolicyRecord> featurePolicies;
    QList<FigGroupRecord> figGroups;
    QList<FigGroupMemRecord> figGroupMems;
    // By technology data type, in ascending order so that every walk over it
    // (the dump's) comes out the same on every run.
    QMap<quint32, QList<TechNameRecord>> techNamesByType;
    QList<TechValueRecord> techValues;
    QList<TechConstraintRecord> techConstraints;
    QList<TechFeatureRecord> techFeatures;
    QList<TechFeaturePolicyRecord> techFeaturePolicies;
    QList<TechViaSpecRecord> techViaSpecs;
    QList<TechMemLinkRecord> techMemLinks;
    QList<TechNameRecord> techLayers;
    QList<TechNameRecord> techPurposes;
    QList<TechPhysicalLayerRecord> techPhysicalLayers;
    QList<TechViewUnitsRecord> techViewUnits;
    QList<TechStdViaDefRecord> techStdViaDefs;
    QStringList techReferences; // library names of the technologies it references
    QList<AppDefRecord> appDefs;
    QList<AppObjectTableRecord> appObjectTables;
};

} // namespace oa
