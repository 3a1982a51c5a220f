# The Material icons the screens use, each copied in its filled and its
# outlined form from the pinned npm package @material-design-icons/svg into
# the resources (":/icons/filled/<name>.svg", ":/icons/outlined/<name>.svg").
# A screen that needs another icon adds its name here, one per line.
set(QUORVAL_ICONS
    add
    arrow_back
    balance
    business
    check
    close
    copyright
    description
    error
    folder
    gavel
    group
    home
    info
    lock
    mail
    privacy_tip
    rocket_launch
    settings
    smart_toy
    storage
    visibility
    visibility_off
)
