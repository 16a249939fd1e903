// The volume bar sets the system's wave-out volume of device 0, both channels alike.
#include "app/play81Unit.h"
#include "controls/volume_wedge.h"

void TcflashForm::gpaintbox1MouseDown(int x) {
  gpaintbox1->setPercent(PercentFromClick(x, gpaintbox1->Width()));
  services.SetWaveOutVolume(VolumeWordFromPercent(gpaintbox1->percent()));
}
