/*
 * Builds the payload-carrying command records: each constructor hands the type and the field to
 * the base, then stamps its own class, the tag that Consistent() compares with Type().
 */
#include "board/block_command.hpp"

#include "board/special_field.hpp"

namespace tilepath {

BlockCommand::BlockCommand(CommandType type, SpecialField* commandingField)
    : type_(type), commandingField_(commandingField) {}

Move::Move(CommandType type, SpecialField* commandingField, engine::IVec2 direction)
    : BlockCommand(type, commandingField), direction_(direction) {
  // The stamp ignores the type argument, so a Move built with CommandType::Rotate keeps the Move
  // stamp and Consistent() returns false.
  payloadClass_ = CommandType::Move;
}

Rotate::Rotate(CommandType type, SpecialField* commandingField, engine::Quat rotation)
    : BlockCommand(type, commandingField), rotation_(rotation) {
  payloadClass_ = CommandType::Rotate;
}

Teleport::Teleport(CommandType type, SpecialField* commandingField, engine::Vec3 target)
    : BlockCommand(type, commandingField), teleportTarget_(target) {
  payloadClass_ = CommandType::Teleport;
}

Destroy::Destroy(CommandType type, SpecialField* commandingField) : BlockCommand(type, commandingField) {
  payloadClass_ = CommandType::Destroy;
}

}  // namespace tilepath
