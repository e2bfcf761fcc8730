#pragma once
// A store fixture.
