# The Material icons the screens use, each copied in its filled and its
# outlined form from the pinned npm package @material-design-icons/svg into
# the resources (":/icons/filled/<name>.svg", ":/icons/outlined/<name>.svg").
# A screen that needs another icon adds its name here, one per line.
set(QUORVAL_ICONS
    add
    alarm
    arrow_back
    arrow_drop_down
    balance
    bolt
    business
    check
    close
    content_copy
    copyright
    delete
    description
    edit
    error
    folder
    gavel
    group
    home
    info
    lock
    mail
    more_vert
    privacy_tip
    psychology
    refresh
    rocket_launch
    save
    schedule
    search
    search_off
    settings
    smart_toy
    storage
    visibility
    visibility_off
)
