// Cost of the client dataset layer over the bare database calls, measured
// side by side on a fresh embedded database:
//   reading: open 10,000 rows x 20 columns into a client dataset through its
//            provider and copy them into a second dataset, against fetching
//            the same rows with a bare statement;
//   writing: apply 1,000 inserted records through the provider, against the
//            same 1,000 prepared INSERTs run directly in one transaction.
// Several repetitions, alternating order; medians. The last two lines are the
// ratios.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/data/client_dataset.h"
#include "framework/data/dataset_provider.h"
#include "framework/data/firebird/database.h"

namespace fs = std::filesystem;
using namespace fw::data;

namespace {

constexpr int kReadRows = 10000;
constexpr int kWriteRows = 1000;
// An odd count gives the median a true middle sample. With the alternation below, the layer goes
// first in five repetitions and the bare calls in four.
constexpr int kRepetitions = 9;

// ColumnNames and MakeRow repeat this order, and values are matched to columns by position, so a
// column added or moved here must change in both of them.
const char* kColumns =
    "ID INTEGER NOT NULL PRIMARY KEY, "
    "T1 VARCHAR(40), T2 VARCHAR(40), T3 VARCHAR(60), T4 VARCHAR(20), T5 VARCHAR(80), "
    "I1 INTEGER, I2 INTEGER, I3 SMALLINT, I4 BIGINT, "
    "N1 NUMERIC(12,2), N2 NUMERIC(15,4), N3 NUMERIC(9,2), N4 DOUBLE PRECISION, "
    "D1 DATE, D2 DATE, S1 TIMESTAMP, S2 TIMESTAMP, C1 CHAR(1), C2 VARCHAR(10)";

std::vector<std::string> ColumnNames() {
    return {"ID", "T1", "T2", "T3", "T4", "T5", "I1", "I2", "I3", "I4",
            "N1", "N2", "N3", "N4", "D1", "D2", "S1", "S2", "C1", "C2"};
}

// The values depend on id alone, so both sides of a comparison handle equivalent data. They must
// fit their columns up to id 18000, the last one written: the filler text has at most 30 + 39 = 69
// characters for T5's 80, and id * 1000003 passes 18 billion, hence the 64-bit arithmetic.
Row MakeRow(int id) {
    const Date d = Date::FromYmd(2020, 1, 1).AddDays(id % 1500);
    return {Value(id),
            Value("Estabelecimento " + std::to_string(id)),
            Value("Rua das Flores, " + std::to_string(id % 997)),
            Value("Observação de teste número " + std::to_string(id) + " com texto"),
            Value("Bairro " + std::to_string(id % 50)),
            Value(std::string(30 + id % 40, 'x')),
            Value(id * 3),
            Value(id % 1000),
            Value(id % 100),
            Value(int64_t{id} * 1000003),
            Value(Decimal{int64_t{id} * 17, 2}),
            Value(Decimal{int64_t{id} * 12345, 4}),
            Value(Decimal{id % 5000, 2}),
            Value(id / 7.0),
            Value(d),
            Value(d.AddDays(30)),
            Value(Timestamp{d, Time::FromHms(id % 24, id % 60, 0)}),
            Value(Timestamp{d.AddDays(1), Time::FromHms(8, 0, 0)}),
            Value(id % 2 ? "S" : "N"),
            Value("cod" + std::to_string(id % 100))};
}

// Names the parameters after the columns, as RowParams binds them: for ESCRITA the text starts
// "INSERT INTO ESCRITA (ID, T1" and its values start ":ID, :T1".
std::string InsertSql(const char* table) {
    std::string names, values;
    for (const std::string& c : ColumnNames()) {
        names += (names.empty() ? "" : ", ") + c;
        values += (values.empty() ? ":" : ", :") + c;
    }
    return std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + values + ")";
}

// The row needs a value for every name in ColumnNames. The direct write loop calls this inside its
// timing, so building the parameters counts as part of the bare cost.
Params RowParams(const Row& row) {
    Params p;
    const auto names = ColumnNames();
    for (size_t i = 0; i < names.size(); ++i) p.Set(names[i], row[i]);
    return p;
}

// Wall time of one call, on the steady clock so that a change of the system time can't distort a
// sample.
template <class F>
double Millis(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy because sorting would reorder the caller's samples. It needs at least one sample;
// nine give index 4, and an even count would give the upper of the two middle ones.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    // mkdtemp writes the generated name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tolv-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    int rc = 0;
    try {
        fb::Environment::PrepareEmbedded((folder / "engine").string());
        fb::Attachment att = fb::Attachment::Create({.database = (folder / "bench.fdb").string()});
        att.ExecuteImmediate(std::string("CREATE TABLE LEITURA (") + kColumns + ")");
        att.ExecuteImmediate(std::string("CREATE TABLE ESCRITA (") + kColumns + ")");
        {
            auto tr = att.StartTransaction();
            fb::Statement insert(att, tr, InsertSql("LEITURA"));
            // Loading is not timed. The reading table is filled once and stays unchanged, while
            // the timed writes go to ESCRITA, so later repetitions read the same 10,000 rows.
            for (int id = 1; id <= kReadRows; ++id) insert.Execute(RowParams(MakeRow(id)));
            tr.Commit();
        }
        const std::string select = "SELECT * FROM LEITURA ORDER BY ID";

        // ---- Reading ----
        std::vector<double> bare_read, layer_read;
        // One provider serves all the reading repetitions, so its setup stays out of the samples.
        DataSetProvider reader("dspLeitura");
        reader.SetAttachment(&att);
        for (int rep = 0; rep < kRepetitions; ++rep) {
            auto bare = [&] {
                size_t rows = 0;
                bare_read.push_back(Millis([&] {
                    auto tr = att.StartTransaction({.read_only = false});
                    fb::Statement st(att, tr, select);
                    st.Open();
                    Row row;
                    while (st.Fetch(row)) ++rows;
                    st.CloseCursor();
                    tr.Commit();
                }));
                // Checked after the timing ends: a fetch that stopped early would otherwise pass
                // for a fast one.
                if (rows != size_t(kReadRows)) throw std::runtime_error("bare fetch lost rows");
            };
            auto layer = [&] {
                // Both datasets are new in every repetition and are built before the clock starts,
                // so the sample covers the open, the copy and the close.
                ClientDataSet runner("cdsGet_Data");
                ClientDataSet target("cdsLista");
                runner.SetProvider(&reader);
                runner.SetCommandText(select);
                layer_read.push_back(Millis([&] {
                    runner.Open();
                    runner.CopyDataTo(target);
                    runner.Close();
                }));
                if (target.RecordCount() != kReadRows) throw std::runtime_error("copy lost rows");
            };
            // Repetition 0 runs the layer first, repetition 1 the bare fetch, and so on, so
            // neither side always gains from what the other left in the caches.
            if (rep % 2) { bare(); layer(); } else { layer(); bare(); }
        }

        // ---- Writing ----
        std::vector<double> bare_write, layer_write;
        DataSetProvider writer("dspEscrita");
        writer.SetAttachment(&att);
        writer.SetTableName("ESCRITA");
        writer.SetUpdateMode(UpdateMode::WhereKeyOnly);
        // Shared by both lambdas and never reset, because ID is the primary key and the rows of
        // earlier repetitions stay in the table. Repetition 0 gives 1 to 1000 to the layer and
        // 1001 to 2000 to the bare inserts.
        int next_id = 1;
        for (int rep = 0; rep < kRepetitions; ++rep) {
            auto bare = [&] {
                std::vector<Row> rows;
                // Rows are made before the clock starts, as the layer's records are, so neither
                // sample includes generating the data.
                for (int i = 0; i < kWriteRows; ++i) rows.push_back(MakeRow(next_id++));
                bare_write.push_back(Millis([&] {
                    auto tr = att.StartTransaction();
                    fb::Statement insert(att, tr, InsertSql("ESCRITA"));
                    for (const Row& row : rows) insert.Execute(RowParams(row));
                    tr.Commit();
                }));
            };
            auto layer = [&] {
                ClientDataSet cds("cdsEscrita");
                DataPacket shape;
                {
                    auto tr = att.StartTransaction();
                    // ID is NOT NULL, so no row matches: the packet brings the column layout
                    // without records, even when the table already holds thousands.
                    shape = fb::Query(att, tr, "SELECT * FROM ESCRITA WHERE ID IS NULL");
                    tr.Commit();
                }
                cds.LoadPacket(std::move(shape));
                for (int i = 0; i < kWriteRows; ++i) cds.AppendRecord(MakeRow(next_id++));
                cds.SetProvider(&writer);
                // Starts at a value the check below rejects, so success has to come from what
                // ApplyUpdates returns.
                int errors = -1;
                layer_write.push_back(Millis([&] { errors = cds.ApplyUpdates(0); }));
                if (errors != 0 || cds.ChangeCount() != 0) throw std::runtime_error("apply failed");
            };
            if (rep % 2) { bare(); layer(); } else { layer(); bare(); }
        }
        {
            auto tr = att.StartTransaction();
            const int64_t stored = fb::Query(att, tr, "SELECT COUNT(*) FROM ESCRITA").rows[0][0].AsInteger();
            tr.Commit();
            // Confirms in the database what both paths reported: 1000 rows * 2 paths * 9
            // repetitions = 18000.
            if (stored != int64_t(kWriteRows) * 2 * kRepetitions) throw std::runtime_error("rows missing after the writes");
        }

        const double br = Median(bare_read), lr = Median(layer_read), bw = Median(bare_write), lw = Median(layer_write);
        std::printf("rows read: %d x 20 columns, rows written: %d, repetitions: %d (medians)\n", kReadRows, kWriteRows, kRepetitions);
        std::printf("bare fetch:                       %8.2f ms\n", br);
        std::printf("client dataset open + CopyDataTo: %8.2f ms\n", lr);
        std::printf("direct prepared INSERTs:          %8.2f ms\n", bw);
        std::printf("provider ApplyUpdates:            %8.2f ms\n", lw);
        // The layer's median over the bare one: 60 ms against 40 ms would print 1.50. The target
        // is just printed; missing it does not change the exit code.
        std::printf("reading ratio = %.2f (target <= 1.5)\n", lr / br);
        std::printf("writing ratio = %.2f (target <= 1.5)\n", lw / bw);
        // The database is let go before its folder is deleted below. After an exception, leaving
        // the try block destroys the attachment first.
        att.Disconnect();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_data: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    // With the error code overload, a file that can't be deleted neither throws out of main nor
    // changes the result.
    fs::remove_all(folder, ec);
    return rc;
}
