/*
 * Loads textures once per key and keeps a reference to each until it is removed. An asynchronous
 * request becomes a heap entry that passes through the request queue to the loader thread for
 * decoding, then through the response queue back to a per-frame callback that uploads it and runs
 * the caller's callback. Each of those two queues has its own mutex, while the texture map, the
 * list of undelivered entries and their count are used without a lock and so belong to the main
 * thread. The loader must be joined before pending entries are freed.
 */
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/base/Scheduler.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

// An empty result means the path has no usable location, and the loading methods treat it as a
// missing file.
std::string fullPathOf(const std::string& path) {
    FileUtils* files = FileUtils::instance();
    return files != nullptr ? files->resolvePath(path) : std::string();
}

// Only the main thread holds references to textures and images made by the cache; the loader
// fills an entry's image and nothing else.
Texture2D* newTextureFrom(const Image* image, backend::PixelFormat renderFormat) {
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image, renderFormat)) {
        texture->release();
        return nullptr;
    }
    return texture;
}

}  // namespace

// One asynchronous request. The loader reads filename and writes image and loadSuccess; the
// callback stays with the main thread, which can therefore clear it while decoding is under way.
struct TextureCache::AsyncStruct {
    std::string filename;
    AsyncCallback callback;
    std::string callbackKey;
    Image image;
    backend::PixelFormat pixelFormat = backend::PixelFormat::Auto;
    bool loadSuccess = false;
};

std::size_t TextureCache::KeyHash::operator()(const std::string& key) const {
    std::uint32_t hash = 0x811C9DC5u;
    for (const char byte : key) {
        // 32-bit FNV-1a: XOR first, then multiply, wrapping modulo 2^32. The cast keeps bytes from
        // 0x80 up from being sign-extended into the high bits where char is signed.
        hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    }
    return hash;
}

TextureCache::TextureCache(Scheduler* scheduler) : _scheduler(scheduler) {
    if (_scheduler != nullptr) {
        _scheduler->retain();
    }
}

TextureCache::~TextureCache() {
    // The loader runs on this object's members, so it has to be joined before any of them go away.
    waitForQuit();
    if (_scheduler != nullptr) {
        _scheduler->unscheduleEveryFrame(this);
        _scheduler->release();
    }
    removeAllTextures();
}

std::string TextureCache::description() const {
    return "<TextureCache | Number of textures = " + std::to_string(_textures.size()) + ">";
}

Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string full = fullPathOf(path);
    if (full.empty()) {
        return nullptr;
    }
    if (const auto found = _textures.find(full); found != _textures.end()) {
        return found->second;
    }
    auto* image = new Image();
    if (!image->initWithImageFile(full)) {
        image->release();
        return nullptr;
    }
    // The decoded image is needed only for the upload. The reference that new gave the texture
    // passes to the map, and a failed load leaves no entry, so a later call tries again.
    Texture2D* texture = newTextureFrom(image, Texture2D::defaultAlphaPixelFormat());
    image->release();
    if (texture != nullptr) {
        _textures.emplace(full, texture);
    }
    return texture;
}

Texture2D* TextureCache::addImage(const Image* image, const std::string& key) {
    // A key already in use wins: its texture is returned and the image passed in is ignored. The
    // image stays the caller's in either case.
    if (const auto found = _textures.find(key); found != _textures.end()) {
        return found->second;
    }
    Texture2D* texture = newTextureFrom(image, Texture2D::defaultAlphaPixelFormat());
    if (texture != nullptr) {
        _textures.emplace(key, texture);
    }
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, AsyncCallback callback) {
    addImageAsync(path, std::move(callback), path);
}

void TextureCache::addImageAsync(const std::string& path, AsyncCallback callback,
                                 const std::string& callbackKey) {
    const std::string full = fullPathOf(path);
    if (const auto found = _textures.find(full); !full.empty() && found != _textures.end()) {
        if (callback) {
            callback(found->second);
        }
        return;
    }
    // A non-empty path proves that FileUtils::instance() was not null in fullPathOf, so the order
    // of this test guards the call on its right.
    if (full.empty() || !FileUtils::instance()->fileExists(full)) {
        if (callback) {
            callback(nullptr);
        }
        return;
    }
    // The thread starts with the first request that needs decoding, and again after waitForQuit
    // has reset the pointer. The quit flag must be cleared first or the new loader would return at
    // once.
    if (_loadingThread == nullptr) {
        _needQuit = false;
        _loadingThread = std::make_unique<std::thread>(&TextureCache::loadImages, this);
    }
    // The frame callback is needed only while requests are outstanding, so it is scheduled when
    // the count leaves 0 and removed by deliverLoadedImages once it is back there.
    if (_asyncRefCount == 0 && _scheduler != nullptr) {
        _scheduler->scheduleEveryFrame([this](float) { deliverLoadedImages(); }, this, 0, false);
    }
    ++_asyncRefCount;
    // The render format is fixed here, so a later change of the default does not affect this
    // request. _asyncStructQueue keeps the entry until delivery or dropPendingRequests; the other
    // queues only pass the pointer along.
    auto* entry =
        new AsyncStruct{full, std::move(callback), callbackKey, {}, Texture2D::defaultAlphaPixelFormat()};
    _asyncStructQueue.push_back(entry);
    {
        const std::lock_guard lock(_requestMutex);
        _requestQueue.push_back(entry);
    }
    _sleepCondition.notify_one();
}

void TextureCache::loadImages() {
    for (;;) {
        AsyncStruct* entry = nullptr;
        {
            std::unique_lock lock(_requestMutex);
            _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
            // Quitting takes priority over waiting requests, which stay queued for
            // dropPendingRequests to free.
            if (_needQuit) {
                return;
            }
            entry = _requestQueue.front();
            _requestQueue.pop_front();
        }
        // Decoding runs with no lock held, so the main thread can queue and deliver meanwhile.
        // Pushing under the response mutex afterwards makes the finished image and loadSuccess
        // visible to the thread that pops the entry.
        entry->loadSuccess = entry->image.initWithImageFileThreadSafe(entry->filename);
        const std::lock_guard lock(_responseMutex);
        _responseQueue.push_back(entry);
    }
}

void TextureCache::deliverLoadedImages() {
    for (;;) {
        AsyncStruct* entry = nullptr;
        {
            // The lock covers only the pop, so the upload and the callback do not hold up the
            // loader.
            const std::lock_guard lock(_responseMutex);
            if (!_responseQueue.empty()) {
                entry = _responseQueue.front();
                _responseQueue.pop_front();
            }
        }
        if (entry == nullptr) {
            if (_asyncRefCount == 0 && _scheduler != nullptr) {
                _scheduler->unscheduleEveryFrame(this);
            }
            return;
        }
        _asyncStructQueue.erase(std::find(_asyncStructQueue.begin(), _asyncStructQueue.end(), entry));
        // The entry is off every queue: a callback that asks the cache for more cannot reach it.
        const std::unique_ptr<AsyncStruct> owned(entry);
        --_asyncRefCount;
        deliver(*entry);
    }
}

void TextureCache::deliver(AsyncStruct& entry) {
    Texture2D* texture = nullptr;
    // The texture may have been cached since the request was made, by an earlier request for the
    // same file or by addImage. It is then reused, even if this decode failed.
    if (const auto found = _textures.find(entry.filename); found != _textures.end()) {
        texture = found->second;
    } else if (entry.loadSuccess) {
        texture = newTextureFrom(&entry.image, entry.pixelFormat);
        if (texture != nullptr) {
            _textures.emplace(entry.filename, texture);
            // It survives the frame even if the callback keeps no reference.
            texture->retain();
            texture->autorelease();
        }
    }
    if (entry.callback) {
        entry.callback(texture);
    }
}

void TextureCache::unbindImageAsync(const std::string& callbackKey) {
    // Several requests may share a key, so the search goes on after a match. An entry being
    // delivered has already left this queue, so a callback that unbinds its own key does not
    // destroy itself while running.
    for (AsyncStruct* entry : _asyncStructQueue) {
        if (entry->callbackKey == callbackKey) {
            entry->callback = nullptr;
        }
    }
}

void TextureCache::unbindAllImageAsync() {
    for (AsyncStruct* entry : _asyncStructQueue) {
        entry->callback = nullptr;
    }
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
    if (const auto found = _textures.find(key); found != _textures.end()) {
        return found->second;
    }
    const auto found = _textures.find(fullPathOf(key));
    return found != _textures.end() ? found->second : nullptr;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto found = _textures.find(key);
    if (found == _textures.end()) {
        found = _textures.find(fullPathOf(key));
    }
    if (found != _textures.end()) {
        Texture2D* texture = found->second;
        // The entry leaves the map before the release, which may destroy the texture, so the map
        // never holds a dangling pointer.
        _textures.erase(found);
        texture->release();
    }
}

void TextureCache::removeAllTextures() {
    std::vector<Texture2D*> textures;
    textures.reserve(_textures.size());
    for (const auto& [key, texture] : _textures) {
        textures.push_back(texture);
    }
    // Emptying the map before releasing anything means that code run by a texture's destruction
    // cannot look up a texture already released.
    _textures.clear();
    for (Texture2D* texture : textures) {
        texture->release();
    }
}

std::string TextureCache::cachedTextureInfo() const {
    std::string info;
    std::uint64_t totalBytes = 0;
    char line[4096];
    for (const auto& [key, texture] : _textures) {
        const unsigned bpp = texture->bitsPerPixelForFormat();
        // Multiplying before dividing keeps formats under 8 bits per pixel exact, and 64 bits hold
        // the product. A 512 x 512 texture at 32 bpp gives 1048576 bytes, shown as 1024 KB. Only
        // the base level is counted, not further mipmaps.
        const std::uint64_t bytes = static_cast<std::uint64_t>(texture->pixelsWide()) *
                                    static_cast<std::uint64_t>(texture->pixelsHigh()) * bpp / 8;
        totalBytes += bytes;
        // snprintf cuts a line that exceeds the buffer, so a very long key can lose the figures
        // after it.
        std::snprintf(line, sizeof line, "\"%s\" rc=%lu id=%p %lu x %lu @ %ld bpp => %lu KB\n", key.c_str(),
                      static_cast<unsigned long>(texture->referenceCount()),
                      static_cast<void*>(texture->backendTexture()),
                      static_cast<unsigned long>(texture->pixelsWide()),
                      static_cast<unsigned long>(texture->pixelsHigh()), static_cast<long>(bpp),
                      static_cast<unsigned long>(bytes / 1024));
        info += line;
    }
    std::snprintf(line, sizeof line, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(_textures.size()), static_cast<unsigned long>(totalBytes / 1024),
                  static_cast<double>(totalBytes) / 1048576.0);
    info += line;
    return info;
}

void TextureCache::waitForQuit() {
    {
        // Setting the flag under the mutex keeps it from falling between the loader's check and
        // its wait, where the notification would be missed and join would block.
        const std::lock_guard lock(_requestMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread != nullptr) {
        _loadingThread->join();
        _loadingThread.reset();
    }
    dropPendingRequests();
}

// With the loader joined nothing else touches the queues; every request not yet delivered is
// freed with its decoded image.
void TextureCache::dropPendingRequests() {
    {
        const std::lock_guard lock(_requestMutex);
        _requestQueue.clear();
    }
    {
        const std::lock_guard lock(_responseMutex);
        _responseQueue.clear();
    }
    // Undelivered entries are all listed here, whichever stage they reached, so deleting through
    // this queue alone frees each one exactly once.
    for (AsyncStruct* entry : _asyncStructQueue) {
        delete entry;
    }
    _asyncStructQueue.clear();
    _asyncRefCount = 0;
    if (_scheduler != nullptr) {
        _scheduler->unscheduleEveryFrame(this);
    }
}

}  // namespace engine
