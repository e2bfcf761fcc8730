/*
 * Reads tables of typed rows from JSON and keeps them for lookup by id. DataTableManager loads the
 * file, lets a DataTable parse it through ReadFields, and owns the result under its name behind
 * the untyped DataTableBase. Get then recovers the row type, so callers must ask with the type
 * used in Load.
 */
#pragma once
// Data tables from content/DataTables/<Name>.json: {"rows": [{"Id": 1, ...}, ...]}.
// A row type lists its fields with Reflect and has an `Id`.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"

namespace sk {

class DataTableBase {
public:
    virtual ~DataTableBase() = default;
    virtual size_t Count() const = 0;
};

template <class TRow>
class DataTable : public DataTableBase {
public:
    const TRow* GetDataRow(int id) const {
        auto it = m_Rows.find(id);
        return it == m_Rows.end() ? nullptr : &it->second;
    }
    bool HasDataRow(int id) const { return m_Rows.count(id) > 0; }
    std::vector<const TRow*> GetAllDataRows() const {
        std::vector<const TRow*> out;
        // The map is ordered, so rows come out by ascending id, not in file order. The pointers
        // last as long as the table.
        for (auto& [id, r] : m_Rows) out.push_back(&r);
        return out;
    }
    size_t Count() const override { return m_Rows.size(); }

    // Parses a table document; errors name the file and the row.
    bool Parse(const nlohmann::json& doc, ReadContext& ctx) {
        if (!doc.is_object() || !doc.contains("rows") || !doc["rows"].is_array()) {
            ctx.Error("expected a data table {\"rows\": [...]}");
            return false;
        }
        ScopedPath sp(ctx, "rows");
        const auto& rows = doc["rows"];
        bool ok = true;
        for (size_t i = 0; i < rows.size(); ++i) {
            ScopedPath si(ctx, i);
            TRow row;
            // A bad row is dropped and the rest are still read; the false result only says that
            // something was wrong.
            if (!ReadFields(rows[i], row, ctx, "data row")) { ok = false; continue; }
            // The first row with an id wins: of two rows with id 3, the second is reported and
            // dropped.
            if (m_Rows.count(row.Id)) {
                ctx.Error("duplicate row id " + std::to_string(row.Id));
                ok = false;
                continue;
            }
            m_Rows.emplace(row.Id, std::move(row));
        }
        return ok;
    }

private:
    std::map<int, TRow> m_Rows;
};

class DataTableManager {
public:
    explicit DataTableManager(const ContentResolver& r) : m_Resolver(r) {}

    // Loads content/DataTables/<name>.json. On failure the errors are logged
    // and the table is left out.
    template <class TRow>
    DataTable<TRow>* Load(const std::string& name, std::vector<std::string>* errors = nullptr) {
        std::string path = m_Resolver.PathOf("DataTables/" + name);
        std::string err;
        auto doc = ContentLoader::ReadJsonFile(path, &err);
        if (!doc) {
            Log::Error("{}", err);
            if (errors) errors->push_back(err);
            return nullptr;
        }
        auto table = std::make_unique<DataTable<TRow>>();
        ReadContext ctx(path);
        // Row errors do not discard the table: it is stored with the rows that could be read. Only
        // an unreadable file returns null.
        table->Parse(*doc, ctx);
        for (auto& e : ctx.Errors()) {
            Log::Error("{}", e);
            if (errors) errors->push_back(e);
        }
        auto* raw = table.get();
        // Loading a name again destroys the earlier table, and with it every table or row pointer
        // handed out from it.
        m_Tables[name] = std::move(table);
        return raw;
    }
    template <class TRow>
    DataTable<TRow>* Get(const std::string& name) const {
        auto it = m_Tables.find(name);
        // The cast gives null when the table was loaded with another row type, the same answer as
        // for an unknown name.
        return it == m_Tables.end() ? nullptr : dynamic_cast<DataTable<TRow>*>(it->second.get());
    }
    bool Has(const std::string& name) const { return m_Tables.count(name) > 0; }

private:
    const ContentResolver& m_Resolver;
    std::map<std::string, std::unique_ptr<DataTableBase>> m_Tables;
};

}  // namespace sk
