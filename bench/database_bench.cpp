// The image database next to plain peers, in the same run on the same bytes:
//   ImageStore/<db>   a 32 MiB picture stored (InsertImageBlob) and read back
//                     (ReadImageBlob); goal on SQLite: at most 3x FileStore
//   FileStore         the same bytes written, synced and read back as a file in the
//                     same temporary folder
//   PageFill/<db>     one page of 50 rows of 100,000 records sorted by a user column,
//                     read and formatted as the list shows it (ReadDbRecordPage); goal:
//                     at most 1.5x BareFetch
//   BareFetch/<db>    the same statement fetched with a bare ODBC statement, every
//                     field read as text, nothing formatted
// SQLite always; the PostgreSQL and MariaDB servers when KX_DB_STATE names the state
// folder of running test servers (scripts/db-test-server setup ...), with ODBCSYSINI
// set as for the tests. Figures are printed, never asserted.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "db_images.h"
#include "db_records.h"
#include "db_server_env.h"

namespace {

constexpr qsizetype kImageBytes = 32 << 20;
constexpr int kRecords = 100000;
constexpr int kPageRows = 50;

// The folder is made at the first call and removed with its contents when the program exits.
// FileStore's file and the SQLite connection values both point here, so the two are compared on
// the same file system.
QTemporaryDir& Scratch() {
  static QTemporaryDir dir;
  return dir;
}

// The bytes are generated once and then handed out as implicitly shared QByteArray copies, so a
// caller pays for no 32 MiB copy as long as it doesn't modify them. The fixed start value gives
// the same picture in every run.
QByteArray Image() {
  static const QByteArray bytes = [] {
    QByteArray b(kImageBytes, '\0');
    uint32_t x = 2463534242u;
    for (qsizetype i = 0; i < b.size(); ++i) {
      // One xorshift step per byte, keeping the low 8 bits. The state must start nonzero, since
      // zero maps to itself and would give a constant picture.
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      b[i] = char(x);
    }
    return b;
  }();
  return bytes;
}

std::vector<DbColumn> Columns() {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
  DbColumn weight;
  weight.kind = kDbKindInt32;
  weight.name = QStringLiteral("Weight");
  weight.indexed = true;
  weight.order = 3;
  // The copy takes over every setting of weight, so whatever must differ is reset below: kind,
  // name, index and order.
  DbColumn note = weight;
  note.kind = kDbKindText;
  note.name = QStringLiteral("Note");
  note.indexed = false;
  note.order = 4;
  columns.insert(columns.end(), {weight, note});
  return columns;
}

// One database with the schema and its records.
struct Database {
  // Benchmarks hold a plain pointer to this object while they run, so it lives behind a unique_ptr
  // and keeps its address when the vector in main grows.
  QString name;
  DbDialect dialect = kDbUnknown;
  std::unique_ptr<DbConnection> connection;
  std::vector<DbColumn> columns = Columns();
  DbRecordSet records;
};

// Empty when KX_DB_STATE is unset or when the server's environment reports an error or a skip;
// main treats the three alike and leaves the server out.
std::optional<DbConnectValues> ServerValues(const QString& backend) {
  const char* state = std::getenv("KX_DB_STATE");
  if (!state) return std::nullopt;
  const DbServerEnv env = ReadDbServerEnv(QString::fromLocal8Bit(state), backend);
  if (!env.error.isEmpty() || !env.skip.isEmpty()) return std::nullopt;
  return env.values;
}

// Connects, rebuilds the schema, fills it and prepares the record set that the page benchmarks
// read. A DbError during connecting or filling is printed and gives null, so the other databases
// are still measured.
std::unique_ptr<Database> Open(const QString& name, const DbConnectValues& values) {
  auto db = std::make_unique<Database>();
  db->name = name;
  db->dialect = DetectDbDialect(values.driver);
  db->connection = std::make_unique<DbConnection>();
  try {
    db->connection->Open(ComposeDbConnectionString(values));
    // Dropping first lets a run start over on a server that still holds the tables of an
    // interrupted one.
    DropDbSchema(*db->connection, db->dialect);
    CreateDbSchema(*db->connection, db->dialect, db->columns);
    // One transaction spans all inserts; committing row by row would make the filling far slower.
    DbTransaction group(*db->connection);
    DbStatement insert(*db->connection);
    const SqlText sql = "INSERT INTO TBMAINZY (CID, CTIME, CIMAGE, " + *DbColumnSql(QStringLiteral("Weight"), db->dialect) +
                        ", " + *DbColumnSql(QStringLiteral("Note"), db->dialect) + ") VALUES (?, ?, ?, ?, ?)";
    // Weights repeat with a period of 1000 and, as 7919 shares no factor with 1000, each value 0
    // to 999 occurs 100 times: i = 1 gives 919, i = 2 gives 838. The largest product, 99999 * 7919
    // = 791,892,081, still fits an int. Times advance one second per record.
    for (int i = 0; i < kRecords; ++i)
      insert.Run(sql,
                 {int64_t{i + 1}, QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i), QString(),
                  int64_t{(i * 7919) % 1000}, QStringLiteral("note %1").arg(i)});
    group.Commit();
  } catch (const DbError& e) {
    std::cerr << name.toStdString() << ": " << e.ErrorText().toStdString() << " (not measured)\n";
    return nullptr;
  }
  DbFilterInput filter;
  filter.dialect = db->dialect;
  // The range is wide enough to take in all generated times, which start on 1 January 2024 and
  // span under 28 hours.
  filter.time = {QStringLiteral("1990-01-01 00:00:00"), QStringLiteral("2100-01-01 00:00:00")};
  RequeryDbRecords(*db->connection, filter, db->columns, {QStringLiteral("Weight"), true}, db->records);
  return db;
}

void ImageStore(benchmark::State& state, Database* db) {
  DbBlobItem item{Image(), {}, QStringLiteral("a.png")};
  std::chrono::duration<double, std::milli> store{}, read{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    InsertImageBlob(*db->connection, item);
    const auto t1 = std::chrono::steady_clock::now();
    // The read starts from an empty item that carries just the key, so the bytes compared below
    // can't be those already in memory.
    DbBlobItem back{{}, item.key, {}};
    // The comparison runs before t2 is taken, so it counts in read_ms.
    if (!ReadImageBlob(*db->connection, back, {}) || back.bytes != item.bytes) state.SkipWithError("read back");
    const auto t2 = std::chrono::steady_clock::now();
    store += t1 - t0;
    read += t2 - t1;
    // The row is deleted off the clock, so the table doesn't grow by 32 MiB per iteration and
    // later iterations meet the same conditions as the first.
    state.PauseTiming();
    DbStatement(*db->connection).Run("DELETE FROM TBIMGTX WHERE CID = ?", {item.key});
    state.ResumeTiming();
  }
  // Twice the picture size, because an iteration both writes and reads it: 64 MiB.
  state.SetBytesProcessed(int64_t(state.iterations()) * kImageBytes * 2);
  // Where the time goes: the two halves' mean milliseconds.
  state.counters["store_ms"] = store.count() / double(state.iterations());
  state.counters["read_ms"] = read.count() / double(state.iterations());
}

void FileStore(benchmark::State& state) {
  const QByteArray bytes = Image();
  const std::string path = Scratch().filePath(QStringLiteral("image.bin")).toStdString();
  for (auto _ : state) {
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The tests short-circuit, so nothing is written after a failed open, and a short write counts
    // as a failure. The fsync is inside the timed part, as the cost of reaching the disk belongs
    // to the floor.
    if (out < 0 || ::write(out, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(out) != 0)
      state.SkipWithError("write");
    ::close(out);
    QFile in(QString::fromStdString(path));
    if (!in.open(QIODevice::ReadOnly) || in.readAll().size() != bytes.size()) state.SkipWithError("read");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kImageBytes * 2);
}

void PageFill(benchmark::State& state, Database* db) {
  for (auto _ : state) {
    const DbRecordPage page = ReadDbRecordPage(*db->connection, db->dialect, db->columns, db->records, 1000, kPageRows, {});
    // With 100,000 records a page at 1000 is always full; a shorter one means that the query or
    // the filling went wrong.
    if (page.rows.size() != size_t(kPageRows)) state.SkipWithError("page");
    benchmark::DoNotOptimize(page);
  }
}

void BareFetch(benchmark::State& state, Database* db) {
  // Built once outside the loop from the same arguments as PageFill's page, so composing the SQL
  // isn't part of this floor.
  const DbBoundSql query = BuildRecordPageQuery(db->dialect, db->columns, db->records, 1000, kPageRows);
  for (auto _ : state) {
    DbStatement s(*db->connection);
    s.Run(query.sql, query.values);
    int rows = 0;
    while (s.Fetch()) {
      // ODBC numbers result columns from 1.
      for (int c = 1; c <= int(db->columns.size()); ++c) benchmark::DoNotOptimize(s.GetText(c));
      ++rows;
    }
    if (rows != kPageRows) state.SkipWithError("fetch");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::unique_ptr<Database>> databases;
  const DbConnectValues sqlite{QStringLiteral("SQLite3"), QStringLiteral("localhost"), {}, {},
                               QStringLiteral("BENCH"), true, Scratch().path()};
  if (auto db = Open(QStringLiteral("sqlite"), sqlite)) databases.push_back(std::move(db));
  for (const char* server : {"postgres", "mariadb"}) {
    const QString name = QString::fromLatin1(server);
    if (const std::optional<DbConnectValues> values = ServerValues(name)) {
      if (auto db = Open(name, *values)) databases.push_back(std::move(db));
    } else {
      std::cerr << server << ": no running test server (KX_DB_STATE): not measured\n";
    }
  }
  // Registered at run time because the set of databases is known only after the attempts to open
  // them.
  benchmark::RegisterBenchmark("FileStore", FileStore)->Unit(benchmark::kMillisecond);
  for (const auto& db : databases) {
    const std::string n = db->name.toStdString();
    benchmark::RegisterBenchmark(("ImageStore/" + n).c_str(), ImageStore, db.get())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PageFill/" + n).c_str(), PageFill, db.get())->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BareFetch/" + n).c_str(), BareFetch, db.get())->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  // Runs after the last benchmark, while the connections are still open, and leaves the test
  // servers without the benchmark's tables.
  for (auto& db : databases) DropDbSchema(*db->connection, db->dialect);
  benchmark::Shutdown();
  return 0;
}
