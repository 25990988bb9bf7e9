#pragma once

// Maps the Windows font names the forms were designed with to free fonts with the
// same metrics from Debian, so that texts take the room they were laid out for.
namespace FontSubstitutions {

void install();

} // namespace FontSubstitutions
