#!/usr/bin/env bash
# The ghost on a microphone, for the current user: installs the PipeWire filter chain that puts the
# mono plug-in, in LIVE mode, between the default microphone and a virtual microphone called
# "Wraithtone microphone", which any program (a call, a stream, a recorder) can choose as its input.
# The chain runs as a PipeWire client of its own under a user service, so the audio server itself
# never loads the plug-in.
#
#   scripts/microphone.sh install   # after scripts/demo.sh has installed the plug-ins
#   scripts/microphone.sh remove
#
# The settings are in ~/.config/pipewire/wraithtone-microphone.conf, by the plug-in's port symbols;
# after changing them, `systemctl --user restart wraithtone-microphone`. While it runs they can also
# be changed at once, e.g. pw-cli set-param wraithtone_microphone.capture Props '{ params = [ "ghost:type" 1.0 ] }'.
set -euo pipefail
cd "$(dirname "$0")/.."

config="${XDG_CONFIG_HOME:-$HOME/.config}"
chain="$config/pipewire/wraithtone-microphone.conf"
unit="$config/systemd/user/wraithtone-microphone.service"
bundle="$HOME/.lv2/Palewick Wraithtone Effect.lv2"

case "${1:-}" in
    install)
        [[ -d "$bundle" ]] || { echo "The LV2 plug-ins are not installed in ~/.lv2: run scripts/demo.sh first." >&2; exit 1; }
        command -v pipewire >/dev/null || { echo "PipeWire is not installed (Debian: apt install pipewire-bin)." >&2; exit 1; }
        mkdir -p "$(dirname "$chain")" "$(dirname "$unit")"
        install -m 644 resources/pipewire/wraithtone-microphone.conf "$chain"
        cat >"$unit" <<UNIT
[Unit]
Description=Palewick Wraithtone Effect on the microphone (a PipeWire filter chain)
After=pipewire.service
BindsTo=pipewire.service

[Service]
ExecStart=$(command -v pipewire) -c "$chain"
Restart=on-failure

[Install]
WantedBy=pipewire.service
UNIT
        if systemctl --user daemon-reload 2>/dev/null && systemctl --user enable --now wraithtone-microphone.service; then
            echo "Installed: choose \"Wraithtone microphone\" as the input of any program."
        else
            echo "Installed $chain, but there is no user service manager to start it with:"
            echo "run  pipewire -c \"$chain\" &  in your desktop session."
        fi
        ;;
    remove)
        systemctl --user disable --now wraithtone-microphone.service 2>/dev/null || true
        rm -f "$unit" "$chain"
        systemctl --user daemon-reload 2>/dev/null || true
        echo "Removed the Wraithtone microphone."
        ;;
    *)
        echo "usage: scripts/microphone.sh install|remove" >&2
        exit 2
        ;;
esac
