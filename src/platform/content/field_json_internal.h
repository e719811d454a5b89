#pragma once
// Internal to the content module: how a declared field's value is spelled in JSON. The loader and
// the writer supply the contexts (how references and resources are spelled in files).
#include <memory>
#include <string>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/scene/field.h"

namespace tb::content::detail {

class FieldReadContext {
 public:
  virtual ~FieldReadContext() = default;
  virtual void error(const std::string& message) = 0;  // the value is refused; loading goes on
  virtual SceneObject* read_object(const nlohmann::json& value) = 0;  // null: none or refused
  virtual Component* read_component(const nlohmann::json& value, const std::type_info& wanted,
                                    bool (*is_wanted)(const Component&)) = 0;
  virtual std::shared_ptr<Asset> read_asset(const char* kind, const nlohmann::json& value) = 0;
};

class FieldWriteContext {
 public:
  virtual ~FieldWriteContext() = default;
  virtual nlohmann::json write_object(const SceneObject* object) = 0;
  virtual nlohmann::json write_component(const Component* component) = 0;
  virtual nlohmann::json write_asset(const Asset* asset) = 0;
};

// Reads value into the field; false (with the context told why) leaves a refused value out.
bool read_field(const FieldType& type, void* field, const nlohmann::json& value, FieldReadContext& ctx);
nlohmann::json write_field(const FieldType& type, const void* field, FieldWriteContext& ctx);

}  // namespace tb::content::detail
