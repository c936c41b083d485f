// The director's cache of textures by key: synchronous loads from files, decoded images put
// in under a key of the caller's, and asynchronous loads decoded on one worker thread whose
// textures are made and handed out on the main thread, in the scheduler's frames.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace engine {

class Image;
class Scheduler;
class Texture2D;

class TextureCache : public Ref {
public:
    using AsyncCallback = std::function<void(Texture2D*)>;

    // Deliveries of asynchronous loads run in the scheduler's per-frame callbacks.
    explicit TextureCache(Scheduler* scheduler);
    // Stops and joins the loader first.
    ~TextureCache() override;

    virtual std::string description() const;

    // The texture for the file's full path, decoding and uploading it on the first request;
    // null when the file cannot be found, decoded or uploaded. The cache owns what it returns.
    Texture2D* addImage(const std::string& path);
    // The texture under key exactly as given, made from the image on the first request.
    Texture2D* addImage(const Image* image, const std::string& key);

    // Decodes on the loader thread; the callback runs on the main thread with the texture, or
    // with null when the file is missing, cannot be decoded or cannot be uploaded. Missing
    // files and cached textures are reported at once.
    virtual void addImageAsync(const std::string& path, AsyncCallback callback);
    void addImageAsync(const std::string& path, AsyncCallback callback, const std::string& callbackKey);
    // The requests still load and are cached, but their callbacks do not run.
    virtual void unbindImageAsync(const std::string& callbackKey);
    virtual void unbindAllImageAsync();

    // The key as given first, then its full path.
    Texture2D* textureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    std::size_t textureCount() const { return _textures.size(); }
    std::string cachedTextureInfo() const;

    // Stops the loader and joins it; requests it has not delivered yet are dropped.
    void waitForQuit();

private:
    struct AsyncStruct;
    struct KeyHash {
        std::size_t operator()(const std::string& key) const;
    };

    void loadImages();
    void deliverLoadedImages();
    void deliver(AsyncStruct& entry);
    void dropPendingRequests();

    std::unique_ptr<std::thread> _loadingThread;
    std::deque<AsyncStruct*> _asyncStructQueue;
    std::deque<AsyncStruct*> _requestQueue;
    std::deque<AsyncStruct*> _responseQueue;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    std::atomic<bool> _needQuit{false};
    int _asyncRefCount = 0;
    std::unordered_map<std::string, Texture2D*, KeyHash> _textures;
    Scheduler* _scheduler = nullptr;
};

}  // namespace engine
