/*
 * Finds and indexes the master behind a library, cell and view, and translates between its
 * terminal rows and names. The lookups go through master(), which loads on first use and also
 * remembers a master that could not be read, with no design and empty tables, so that it is not
 * searched for again.
 */
#include "oamasterdesigns.h"

#include "oadirectsink.h"
#include "oalibfs.h"
#include "oareadercommon.h"

OaMasterDesigns::OaMasterDesigns(OaDirectSink& sink, const QString& lib)
    : sink(sink)
    , lib(lib)
{
}

OaMasterDesigns::~OaMasterDesigns() = default;

OaMasterDesigns::Master& OaMasterDesigns::master(const QString& library, const QString& cell, const QString& view)
{
    // Filled in before the key is made, so an instance without a library and one that spells out
    // the default share an entry.
    const QString name = library.isEmpty() ? lib : library;
    const OaMasterKey key{name, cell, view, QString()};
    auto known = masters.find(key);
    if (known != masters.end())
        return **known;
    auto m = std::make_shared<Master>();
    const QString dir = sink.resolveLibPath(name, QString());
    const QString file = dir.isEmpty() ? QString() : OaLibFs::viewFile(dir, cell, view);
    if (!file.isEmpty()) {
        m->design = std::make_unique<oa::OaDatabase>();
        try {
            // Only what a placement needs of its master.
            if (m->design->load(file)) {
                m->design->decode(oa::TableKinds(oa::TableKind::Term) | oa::TableKind::Prop);
                for (const oa::TermRecord& term : m->design->terms()) {
                    const QString& termName = m->design->text(term.name);
                    // Indexes count from 1 and rows from 0: index 3 is stored as row 2, and index
                    // 0 has no row.
                    if (term.valid && !termName.isEmpty() && term.index > 0) {
                        m->names.insert(term.index - 1, termName);
                        m->rows.insert(OaReaderCommon::formatNetName(termName), term.index - 1);
                    }
                }
            } else {
                m->design.reset();
            }
        } catch (const oa::OaError&) {
            m->design.reset();
            // An error may come when the tables are partly filled; emptied, they agree with the
            // missing design.
            m->names.clear();
            m->rows.clear();
        }
    }
    return **masters.insert(key, m);
}

const oa::OaDatabase* OaMasterDesigns::find(const QString& library, const QString& cell, const QString& view)
{
    // The cache keeps ownership; entries are not removed, so the pointer holds as long as this
    // object.
    return master(library, cell, view).design.get();
}

QString OaMasterDesigns::terminalName(const QString& library, const QString& cell, const QString& view, quint32 row)
{
    return row == oa::kNoRef ? QString() : master(library, cell, view).names.value(row);
}

QString OaMasterDesigns::terminalName(const oa::OaDatabase& design, const oa::InstanceView& inst,
                                     const oa::InstTermRecord& instTerm)
{
    // A name in the design itself spares loading the master.
    if (const QString& name = design.text(instTerm.termName); !name.isEmpty())
        return name;
    return terminalName(inst.libName(), inst.cellName(), inst.viewName(), instTerm.term);
}

quint32 OaMasterDesigns::terminalRow(const QString& library, const QString& cell, const QString& view, const QString& name)
{
    return master(library, cell, view).rows.value(name, oa::kNoRef);
}
