#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace kelvo::fixture {

/**
 * The description of the bundled sample data directory: settings, two servers with folders,
 * local databases, a purchase-request workflow of a few hundred cases (parallel checks, rework
 * loops and a few damaged documents among them) and a few smaller databases.
 * The same every time: a fixed seed and our own generator.
 */
nlohmann::ordered_json sampleDescription();

/** sampleDescription() as text: an object per line for documents, short values inline. */
std::string sampleDescriptionText();

/**
 * JSON text with two-space indents; arrays and objects that fit in `inlineWidth` characters stay
 * on one line, and every element of an array under one of the keys in `oneLineArrays` is
 * written on one line of its own.
 */
std::string writeReadableJson(const nlohmann::ordered_json& value, size_t inlineWidth,
                              const std::vector<std::string>& oneLineArrays);

} // namespace kelvo::fixture
