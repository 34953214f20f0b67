/*
 * Turns an emitter dictionary into a Config and a texture, then simulates and draws the particles
 * they describe. create() chains parseConfig(), loadTexture() and createWithConfig(). While the
 * node is entered, update() first emits from a time counter, then ages and moves the particles,
 * including those just born, and draw() builds one textured quad for each. emitParticle() rolls
 * the random values once and stores rates per second, so colour, size and spin just advance by
 * rate times dt. After stopSystem() the living particles run out their time.
 */
#include "engine/nodes/ParticleSystem.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"
#include "engine/util/Plist.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace eng {
namespace {

float clamp01(float v) {
    return std::min(1.f, std::max(0.f, v));
}

// A number of a damaged file, clamped: a real beyond a float's range gives its ends (the conversion would
// be undefined), NaN the fallback.
float clampedReal(const PlistValue& value, float fallback) {
    double v = value.asReal(fallback);
    // Tested before the clamp, because comparisons with NaN are false and std::clamp would hand it
    // through.
    if (std::isnan(v))
        return fallback;
    return float(std::clamp(v, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max())));
}

Color4F readColor(const PlistValue& dict, const std::string& prefix, Color4F fallback) {
    return {clampedReal(dict[prefix + "Red"], fallback.r), clampedReal(dict[prefix + "Green"], fallback.g),
            clampedReal(dict[prefix + "Blue"], fallback.b), clampedReal(dict[prefix + "Alpha"], fallback.a)};
}

} // namespace

bool ParticleSystem::parseConfig(const PlistValue& d, Config& c) {
    if (!d.isDict())
        return false;
    // Numbers beyond their fields are clamped (see clampedReal), the particle count to kMaxParticles.
    auto real = [&](const char* key, float fallback) { return clampedReal(d[key], fallback); };
    // Clamped in 64 bits before narrowing, so a huge count cannot wrap, and a negative one becomes
    // 0 before it is later cast to size_t.
    c.maxParticles = int(std::clamp<int64_t>(d["maxParticles"].asInteger(c.maxParticles), 0, kMaxParticles));
    c.duration = real("duration", c.duration);
    // A missing type, or a number other than 1, means gravity mode.
    c.mode = d["emitterType"].asInteger(0) == 1 ? Mode::kRadius : Mode::kGravity;
    c.angle = real("angle", c.angle);
    c.angleVariance = real("angleVariance", c.angleVariance);
    c.life = real("particleLifespan", c.life);
    c.lifeVariance = real("particleLifespanVariance", c.lifeVariance);
    // A missing rate stays 0, which makes initWithConfig() derive one.
    c.emissionRate = real("emissionRate", 0.f);
    c.startSize = real("startParticleSize", c.startSize);
    c.startSizeVariance = real("startParticleSizeVariance", c.startSizeVariance);
    c.endSize = real("finishParticleSize", c.endSize);
    c.endSizeVariance = real("finishParticleSizeVariance", c.endSizeVariance);
    c.startSpin = real("rotationStart", c.startSpin);
    c.startSpinVariance = real("rotationStartVariance", c.startSpinVariance);
    c.endSpin = real("rotationEnd", c.endSpin);
    c.endSpinVariance = real("rotationEndVariance", c.endSpinVariance);
    c.startColor = readColor(d, "startColor", c.startColor);
    c.startColorVariance = readColor(d, "startColorVariance", c.startColorVariance);
    c.endColor = readColor(d, "finishColor", c.endColor);
    c.endColorVariance = readColor(d, "finishColorVariance", c.endColorVariance);
    c.positionVariance = {real("sourcePositionVariancex", 0.f), real("sourcePositionVariancey", 0.f)};
    c.gravity = {real("gravityx", 0.f), real("gravityy", 0.f)};
    c.speed = real("speed", c.speed);
    c.speedVariance = real("speedVariance", c.speedVariance);
    c.radialAcceleration = real("radialAcceleration", 0.f);
    c.radialAccelerationVariance = real("radialAccelVariance", 0.f);
    c.tangentialAcceleration = real("tangentialAcceleration", 0.f);
    c.tangentialAccelerationVariance = real("tangentialAccelVariance", 0.f);
    // The file's maximum radius is where a particle starts and its minimum where it ends, so the
    // usual motion is inwards.
    c.startRadius = real("maxRadius", 0.f);
    c.startRadiusVariance = real("maxRadiusVariance", 0.f);
    c.endRadius = real("minRadius", 0.f);
    c.endRadiusVariance = real("minRadiusVariance", 0.f);
    c.rotatePerSecond = real("rotatePerSecond", 0.f);
    c.rotatePerSecondVariance = real("rotatePerSecondVariance", 0.f);
    c.blend.src = uint32_t(d["blendFuncSource"].asInteger(c.blend.src));
    c.blend.dst = uint32_t(d["blendFuncDestination"].asInteger(c.blend.dst));
    c.textureFileName = d["textureFileName"].asString();
    return true;
}

Texture* ParticleSystem::loadTexture(const PlistValue& dict, const std::string& plistFile) {
    std::string name = dict["textureFileName"].asString();
    size_t slash = plistFile.find_last_of('/');
    // Keeps the slash: "fx/fire.plist" gives "fx/", so "spark.png" becomes "fx/spark.png". A plist
    // path without a slash leaves the name as it is.
    std::string directory = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
    TextureCache& cache = TextureCache::getInstance();
    // The named file next to the plist wins; the embedded image stands in when that file is absent.
    if (!name.empty()) {
        std::string path = name.front() == '/' ? name : directory + name;
        if (Texture* cached = cache.getTextureForKey(path))
            return cached;
        if (!FileUtils::getInstance().fullPathForFilename(path).empty())
            return cache.addImage(path);
    }
    // Base64 of a gzip-compressed PNG (or of the PNG itself).
    std::string key = plistFile + "#textureImageData";
    if (Texture* cached = cache.getTextureForKey(key))
        return cached;
    std::vector<uint8_t> compressed, png;
    if (!decodeBase64(dict["textureImageData"].asString(), compressed) || compressed.empty())
        return nullptr;
    // Data that does not inflate is taken to be the bare image; if it is not one, the decode below
    // fails.
    if (!inflateData(compressed, png))
        png = compressed;
    Image image;
    if (!image.decode(png.data(), png.size()))
        return nullptr;
    return cache.addImage(image, key);
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    PlistValue dict = PlistValue::load(plistFile);
    Config config;
    if (!parseConfig(dict, config)) {
        logWarning("particle file not loaded: %s", plistFile.c_str());
        return nullptr;
    }
    Texture* texture = loadTexture(dict, plistFile);
    if (!texture) {
        logWarning("particle texture not loaded: %s", plistFile.c_str());
        return nullptr;
    }
    return createWithConfig(config, texture);
}

ParticleSystem* ParticleSystem::createWithConfig(const Config& config, Texture* texture) {
    auto* system = new ParticleSystem();
    if (!system->initWithConfig(config, texture)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSystem::initWithConfig(const Config& config, Texture* texture) {
    if (!Node::init() || !texture)
        return false;
    config_ = config;
    texture_ = texture;
    // Textures are premultiplied: "source alpha" blending becomes "one".
    if (config_.blend.src == blend::kSrcAlpha)
        config_.blend.src = blend::kOne;
    // The derived rate replaces particles as fast as they die: 100 particles living 2 s give 50
    // per second. The floor of 0.001 s keeps a zero life from dividing by zero.
    emissionRate_ = config_.emissionRate > 0.f ? config_.emissionRate
                                               : float(config_.maxParticles) / std::max(0.001f, config_.life);
    // update() stops emitting at this count, so the vector does not reallocate while particles are
    // added.
    particles_.reserve(size_t(config_.maxParticles));
    return true;
}

// The generator has the same fixed seed in each emitter, so equal configs stepped with equal times
// give equal particles. resetSystem() does not reseed it, so a restarted emitter goes on with the
// sequence.
float ParticleSystem::random() {
    return std::uniform_real_distribution<float>(-1.f, 1.f)(rng_);
}

void ParticleSystem::emitParticle() {
    const Config& c = config_;
    Particle p;
    p.timeToLive = std::max(0.f, c.life + c.lifeVariance * random());
    // A particle with no life is dropped here, before the division by its life below. The caller
    // still charges its interval, so the emission loop moves on.
    if (p.timeToLive <= 0.f)
        return;
    p.position = {c.positionVariance.x * random(), c.positionVariance.y * random()};
    p.start = {};
    auto vary = [&](Color4F base, Color4F variance) {
        return Color4F{clamp01(base.r + variance.r * random()), clamp01(base.g + variance.g * random()),
                       clamp01(base.b + variance.b * random()), clamp01(base.a + variance.a * random())};
    };
    p.color = vary(c.startColor, c.startColorVariance);
    Color4F end = vary(c.endColor, c.endColorVariance);
    // Turns a whole-life change into a rate per second: alpha going from 1 to 0 over 2 s gets
    // -0.5.
    float t = 1.f / p.timeToLive;
    p.deltaColor = {(end.r - p.color.r) * t, (end.g - p.color.g) * t, (end.b - p.color.b) * t,
                    (end.a - p.color.a) * t};
    p.size = std::max(0.f, c.startSize + c.startSizeVariance * random());
    // The sign of the configured size decides, before variance is applied: at -1 the end equals
    // this particle's own start size and the rate is 0.
    float endSize = c.endSize < 0.f ? p.size : std::max(0.f, c.endSize + c.endSizeVariance * random());
    p.deltaSize = (endSize - p.size) * t;
    p.rotation = c.startSpin + c.startSpinVariance * random();
    p.deltaRotation = (c.endSpin + c.endSpinVariance * random() - p.rotation) * t;
    // In gravity mode this is the heading of the velocity, in radius mode the starting place on
    // the circle.
    float angle = degreesToRadians(c.angle + c.angleVariance * random());
    if (c.mode == Mode::kGravity) {
        float speed = c.speed + c.speedVariance * random();
        p.direction = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAcceleration = c.radialAcceleration + c.radialAccelerationVariance * random();
        p.tangentialAcceleration = c.tangentialAcceleration + c.tangentialAccelerationVariance * random();
    } else {
        // Only the polar values matter in this mode: update() overwrites the position set above in
        // the particle's first step.
        p.radius = c.startRadius + c.startRadiusVariance * random();
        float endRadius = c.endRadius + c.endRadiusVariance * random();
        p.deltaRadius = (endRadius - p.radius) * t;
        p.angle = angle;
        // Held in radians despite the field's name, since update() adds it straight to the angle.
        p.degreesPerSecond = degreesToRadians(c.rotatePerSecond + c.rotatePerSecondVariance * random());
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0.f) {
        float interval = 1.f / emissionRate_;
        emitCounter_ += dt;
        // Time left over carries to the next frame: at 10 per second the interval is 0.1 s, so a
        // step of 0.25 s emits two and keeps 0.05 s.
        while (particles_.size() < size_t(config_.maxParticles) && emitCounter_ > interval) {
            emitParticle();
            emitCounter_ -= interval;
        }
        // While the emitter is full, the counter is held to one interval at most. Otherwise the
        // time spent waiting would pile up and come out as a burst when places free up.
        if (particles_.size() >= size_t(config_.maxParticles))
            emitCounter_ = std::min(emitCounter_, interval);
        elapsed_ += dt;
        // A negative duration, such as kDurationInfinity, never ends emission.
        if (config_.duration >= 0.f && elapsed_ > config_.duration)
            stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // The last particle fills the gap and i stays put, so the moved one is still stepped
            // this frame. Removal is cheap but does not keep the particles in order of birth.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (config_.mode == Mode::kGravity) {
            Vec2 radial = p.position.normalized();
            // The outward direction turned a quarter counterclockwise: (1, 0) gives (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acceleration =
                config_.gravity + radial * p.radialAcceleration + tangential * p.tangentialAcceleration;
            // Velocity changes before position, so the new velocity already counts in this step.
            p.direction += acceleration * dt;
            p.position += p.direction * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Both terms are negated, so angle 0 lies to the left of the emitter: radius 50 gives
            // (-50, 0).
            p.position = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                   p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Kept last, as leaving the parent may release the emitter, after which its members must not
    // be touched.
    if (!active_ && particles_.empty() && autoRemove_ && getParent())
        removeFromParent();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0.f;
}

// Drops the living particles at once and emits from the start again, also after a finished run.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0.f;
    emitCounter_ = 0.f;
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// The particles are kept, so an emitter taken off and entered again continues where it stood.
void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) {
    if (particles_.empty() || !texture_)
        return;
    float opacity = getDisplayedOpacity() / 255.f;
    Color4F tint(getDisplayedColor(), opacity);
    // The buffer is a member so that its storage is reused from frame to frame.
    quads_.resize(particles_.size() * 4);
    // Corners run lower left, lower right, upper left, upper right; v is 1 at the bottom, because
    // the image's top row is at v = 0.
    const float u[4] = {0.f, 1.f, 0.f, 1.f}, v[4] = {1.f, 1.f, 0.f, 0.f};
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        float half = p.size * 0.5f;
        float r = -degreesToRadians(p.rotation); // clockwise degrees
        float cr = std::cos(r), sr = std::sin(r);
        // Rounding in the steps can carry a channel slightly outside 0..1, so it is clamped before
        // the tint.
        Color4F c{clamp01(p.color.r) * tint.r, clamp01(p.color.g) * tint.g, clamp01(p.color.b) * tint.b,
                  clamp01(p.color.a) * tint.a};
        Color4B color = premultiplied(c);
        const Vec2 corners[4] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
        for (int k = 0; k < 4; ++k) {
            Vec2 local(p.position.x + corners[k].x * cr - corners[k].y * sr,
                       p.position.y + corners[k].x * sr + corners[k].y * cr);
            Vec2 world = nodeToWorld.apply(local);
            quads_[i * 4 + size_t(k)] = {world.x, world.y, color, u[k], v[k]};
        }
    }
    renderer.addQuads(
        {texture_->backendHandle(), ShaderProgram::builtin(ShaderProgram::kTextured), {}, config_.blend},
        quads_.data(), int(particles_.size()));
}

} // namespace eng
