/*
 * Connects the views' database hooks to the insert and update calls. Each hook asks for the
 * context anew when it runs, gives false without an open connection, and otherwise turns the
 * view's items into blobs for the call.
 */
#include "db_images_hooks.h"

#include "view/view_services.h"

namespace {

bool Connected(const DbInsertContext* c) { return c && c->connection && c->connection->IsOpen(); }

DbBlobItem ToBlob(const kestrix::DbInsertItem& item) {
  return {QByteArray(reinterpret_cast<const char*>(item.bytes.data()), qsizetype(item.bytes.size())),
          item.recordKey, item.fileName};
}

}  // namespace

void InstallDatabaseViewHooks(kestrix::ViewServices& services, std::function<const DbInsertContext*()> current) {
  kestrix::ViewServices::HandOn& h = services.handOn;
  h.databaseConnected = [current] { return Connected(current()); };
  h.insertImages = [current](std::vector<kestrix::DbInsertItem>& items) {
    const DbInsertContext* c = current();
    if (!Connected(c)) return false;
    std::vector<DbBlobItem> blobs;
    for (const kestrix::DbInsertItem& item : items) blobs.push_back(ToBlob(item));
    if (!InsertImagesIntoDatabase(blobs, *c)) return false;
    // The keys go back by index, since blobs was filled in the order of items; after a failed
    // insert the items keep the keys they had.
    for (size_t i = 0; i < items.size(); ++i) items[i].recordKey = blobs[i].key;
    return true;
  };
  h.updateImage = [current](const kestrix::DbInsertItem& item) {
    const DbInsertContext* c = current();
    return Connected(c) && UpdateImageBlob(*c->connection, ToBlob(item), c->notices);
  };
}
